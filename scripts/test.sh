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

status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@" || status=1

# Second build folder: the suites of everything without widgets once more with
# AddressSanitizer and UndefinedBehaviorSanitizer (a finding fails its suite). The
# crash-safety rounds stay in the first run: they prove what a kill leaves, not memory.
# TIRSANEL_SANITIZE=0 leaves this out for a quick local run.
if [[ "${TIRSANEL_SANITIZE:-1}" != 0 ]]; then
    ASAN_DIR="${TIRSANEL_ASAN_BUILD_DIR:-$ROOT/build-asan}"
    if [[ ! -f "$ASAN_DIR/build.ninja" ]]; then
        cmake -S "$ROOT" -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
            -DTIRSANEL_SANITIZE=ON -DTIRSANEL_BUILD_BENCH=OFF
    fi
    cmake --build "$ASAN_DIR" -j "$(nproc)" --target tirsanel_core_suites
    ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$(nproc)" -L core -LE kill || status=1
fi
exit $status
