#!/usr/bin/env bash
# Set up, build and run every test suite; exits non-zero on any failure.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TIRSANEL_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh"

# GUI suites set QT_QPA_PLATFORM=offscreen themselves; the few that need a real X
# server (tray, screenshots) find one here.
if [[ -z "${DISPLAY:-}" ]] && command -v Xvfb >/dev/null; then
    Xvfb :97 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
    export DISPLAY=:97
fi

cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" "$@"
