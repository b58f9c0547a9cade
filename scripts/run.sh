#!/usr/bin/env bash
# Set up, build and start the calendar.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
exec "${TIRSANEL_BUILD_DIR:-$ROOT/build}/bin/tirsanel" "$@"
