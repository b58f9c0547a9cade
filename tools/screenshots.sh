#!/usr/bin/env bash
# Pictures of what a user sees: builds the calendar, prepares the sample calendar of
# "tirsanel-cli demo" in a private data folder and saves the windows as PNG files, every
# settings page, an alarm message and the egg timer counting among them.
#   tools/screenshots.sh [OUTPUT_FOLDER]     (default: screenshots/)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TIRSANEL_BUILD_DIR:-$ROOT/build}"
OUT="$(realpath -m "${1:-$ROOT/screenshots}")"
"$ROOT/scripts/setup.sh" >/dev/null
cmake --build "$BUILD_DIR" --target tirsanel-screenshots >/dev/null

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"; [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
export XDG_DATA_HOME="$WORK/share" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD_DIR/bin/tirsanel-cli" demo "$XDG_DATA_HOME/Tirsanel6" >/dev/null

if [[ -z "${DISPLAY:-}" ]]; then
    Xvfb :98 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=:98
    sleep 1
fi
export QT_QPA_PLATFORM=xcb
"$BUILD_DIR/bin/tirsanel-screenshots" "$OUT"
