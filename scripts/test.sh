#!/usr/bin/env bash
# Set up, build and run every test suite; exits non-zero on any failure.
#
#   scripts/test.sh [CTEST ARGUMENTS...]    (passed to ctest)
#
# One build, build-asan/, with AddressSanitizer and UndefinedBehaviorSanitizer (clang
# where installed, the libraries compiled in batches): every suite runs there once, the
# widget suites offscreen, the real program on a private X server, the crash rounds, the
# packages made from that build, and every fuzzing harness replaying its corpus. A
# timing summary per stage comes last. TIRSANEL_SANITIZE=0 builds and runs every suite in
# build/ instead (the build of scripts/run.sh), for a quick local run.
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

SANITIZE="${TIRSANEL_SANITIZE:-1}"
status=0
stage "Packages and configuration"
TIRSANEL_SETUP_NO_BUILD=1 TIRSANEL_SETUP_NO_CONFIGURE="$SANITIZE" "$ROOT/scripts/setup.sh"
if [[ "$SANITIZE" != 0 ]]; then
    BUILD_DIR="${TIRSANEL_ASAN_BUILD_DIR:-$ROOT/build-asan}"
    if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
        # clang compiles a quarter faster than gcc and checks more (casts of pointers not
        # yet set, for one); each library is compiled in batches of files.
        compilers=()
        if command -v clang++-14 >/dev/null; then
            compilers=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
        fi
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "${compilers[@]}" -DCMAKE_BUILD_TYPE=Debug \
            -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DTIRSANEL_SANITIZE=ON -DTIRSANEL_UNITY=ON \
            -DTIRSANEL_BUILD_BENCH=OFF -DTIRSANEL_BUILD_TOOLS=OFF -DTIRSANEL_FUZZ_REPLAY=ON ${TIRSANEL_CMAKE_ARGS:-}
    fi
fi
stage_done "packages, configure"

# A private X server of our own for the suites that need one (the root-window setter,
# the screen reader): never the display of the person running the tests. Xvfb picks a
# free display number and writes it to the descriptor given with -displayfd; it starts
# while the build runs.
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

stage "Build"
cmake --build "$BUILD_DIR" -j "$JOBS" --target tirsanel_suites $([[ "$SANITIZE" != 0 ]] && echo tirsanel_sanitizer_suites)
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
stage_done "suites$([[ "$SANITIZE" != 0 ]] && echo ', corpora, sanitized')"
summary
exit $status
