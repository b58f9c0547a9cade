#!/usr/bin/env bash
# Set up, build and run every test suite; exits non-zero on any failure.
#
#   scripts/test.sh [CTEST ARGUMENTS...]    (passed to the first ctest run)
#
# Stages: the suites in build/ (without benchmarks and tools), then the same suites once
# more with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ together with
# every fuzzing harness replaying its corpus. A timing summary per stage comes last.
# TIRSANEL_SANITIZE=0 leaves out the sanitizer stages for a quick local run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TIRSANEL_BUILD_DIR:-$ROOT/build}"
JOBS="$(nproc)"

STAGES=()
STAGE_START=0
stage() {
    STAGE_START=$SECONDS
    echo "== $1"
}
stage_done() {
    STAGES+=("$(printf '%-34s %4d:%02d' "$1" $(((SECONDS - STAGE_START) / 60)) $(((SECONDS - STAGE_START) % 60)))")
}
summary() {
    echo
    echo "Stage                              time"
    printf '%s\n' "${STAGES[@]}"
    printf '%-34s %4d:%02d\n' "total" $((SECONDS / 60)) $((SECONDS % 60))
}

status=0
stage "Packages and configuration"
TIRSANEL_SETUP_NO_BUILD=1 "$ROOT/scripts/setup.sh"
stage_done "packages, configure"

# A private X server of our own for the suites that need one (the root-window setter):
# never the display of the person running the tests. Xvfb picks a free display number
# and writes it to the descriptor given with -displayfd.
XVFB_DIR="$(mktemp -d)"
XVFB_PID=""
cleanup() {
    if [[ -n "$XVFB_PID" ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
    fi
    rm -rf "$XVFB_DIR"
}
trap cleanup EXIT
unset DISPLAY
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$XVFB_DIR/display" >"$XVFB_DIR/log" 2>&1 &
XVFB_PID=$!

stage "Build (suites)"
cmake --build "$BUILD_DIR" -j "$JOBS" --target tirsanel_suites
stage_done "build"

for ((i = 0; i < 600; ++i)); do
    [[ -s "$XVFB_DIR/display" ]] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -s "$XVFB_DIR/display" ]]; then
    echo "Xvfb startet nicht:" >&2
    cat "$XVFB_DIR/log" >&2
    exit 1
fi
TIRSANEL_TEST_DISPLAY=":$(tr -d '[:space:]' <"$XVFB_DIR/display")"
export TIRSANEL_TEST_DISPLAY

stage "Suites"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@" || status=1
stage_done "suites"

# Second build folder: every suite once more with AddressSanitizer and
# UndefinedBehaviorSanitizer (a finding fails its suite), widgets included (offscreen),
# and each fuzzing harness over its corpus. The crash-safety rounds (label kill) and the
# packaging checks stay in the first run: they prove what a kill leaves and what is
# installed, not memory; so does the screen-reader suite (label desktop), whose real
# program on the X server trips over a fault of libxkbcommon-x11 under the sanitizer.
if [[ "${TIRSANEL_SANITIZE:-1}" != 0 ]]; then
    ASAN_DIR="${TIRSANEL_ASAN_BUILD_DIR:-$ROOT/build-asan}"
    stage "Sanitizer build"
    if [[ ! -f "$ASAN_DIR/build.ninja" ]]; then
        cmake -S "$ROOT" -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
            -DTIRSANEL_SANITIZE=ON -DTIRSANEL_BUILD_BENCH=OFF -DTIRSANEL_BUILD_TOOLS=OFF \
            -DTIRSANEL_FUZZ_REPLAY=ON ${TIRSANEL_CMAKE_ARGS:-}
    fi
    cmake --build "$ASAN_DIR" -j "$JOBS" --target tirsanel_sanitizer_suites
    stage_done "sanitizer build"
    stage "Suites and fuzz corpora under the sanitizers"
    ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$JOBS" -LE 'kill|packaging|layering|desktop' || status=1
    stage_done "sanitizer suites, corpora"
fi
summary
exit $status
