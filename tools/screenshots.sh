#!/usr/bin/env bash
# Pictures of what a user sees: builds the calendar, prepares the sample calendar of
# "tirsanel-cli demo" in a private data folder and saves the windows as PNG files, every
# settings page, an alarm message and the egg timer counting among them, and beside them
# a printed page (needs pdftoppm from poppler-utils) and a composed desktop wallpaper.
#   tools/screenshots.sh [--erster-start] [OUTPUT_FOLDER]     (default: screenshots/)
# --erster-start: an empty data folder, as a new user sees the calendar the first time.
# TIRSANEL_BUILD_DIR chooses the build folder; QT_SCALE_FACTOR=2 gives the pictures at 200 %.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TIRSANEL_BUILD_DIR:-$ROOT/build}"
ERSTER_START=0
if [[ "${1:-}" == "--erster-start" ]]; then
    ERSTER_START=1
    shift
fi
OUT="$(realpath -m "${1:-$ROOT/screenshots}")"
# A configured build folder only needs the two programs; otherwise set everything up.
if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
    "$ROOT/scripts/setup.sh" >/dev/null
fi
cmake --build "$BUILD_DIR" --target tirsanel-screenshots tirsanel-cli tirsanel_data >/dev/null

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"; [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
export XDG_DATA_HOME="$WORK/share" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if ((ERSTER_START == 0)); then
    "$BUILD_DIR/bin/tirsanel-cli" demo "$XDG_DATA_HOME/Tirsanel6" >/dev/null
fi

if [[ -z "${DISPLAY:-}" ]]; then
    # A free display number, so that several runs at once do not draw on each other's screen.
    # At 200 % the windows need a screen twice as large, or they are clamped and look cut.
    SCREEN=1600x1000
    [[ "${QT_SCALE_FACTOR:-1}" == 2 ]] && SCREEN=3200x2000
    Xvfb -displayfd 3 -screen 0 "${SCREEN}x24" -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [[ -s "$WORK/display" ]] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$WORK/display")"
fi
export QT_QPA_PLATFORM=xcb
"$BUILD_DIR/bin/tirsanel-screenshots" "$OUT"
