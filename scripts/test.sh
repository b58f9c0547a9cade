#!/usr/bin/env bash
# Set up, build and run every test suite; exits non-zero on any failure.
#
#   scripts/test.sh [CTEST ARGUMENTS...]    (passed to the first ctest run)
#
# Each suite runs once. Those that must run unsanitized (what a kill leaves behind, the
# installed packages, the layering, the real program on the X server) run in build/;
# every other suite runs with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/, together with every fuzzing harness replaying its corpus. A timing
# summary per stage comes last. TIRSANEL_SANITIZE=0 runs every suite in build/ instead,
# without a second build, for a quick local run. The arguments go to every ctest run.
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

# Labels of the suites that stay out of the sanitizer build (tirsanel_not_sanitized).
UNSANITIZED='^(kill|packaging|layering|desktop)$'
SANITIZE="${TIRSANEL_SANITIZE:-1}"
FIRST_TARGET=tirsanel_suites
FIRST_FILTER=()
if [[ "$SANITIZE" != 0 ]]; then
    FIRST_TARGET=tirsanel_unsanitized_suites
    FIRST_FILTER=(-L "$UNSANITIZED")
fi

stage "Build (suites)"
cmake --build "$BUILD_DIR" -j "$JOBS" --target "$FIRST_TARGET"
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

run_first_suites() {
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "${FIRST_FILTER[@]}" "$@"
}

if [[ "$SANITIZE" == 0 ]]; then
    stage "Suites"
    run_first_suites "$@" || status=1
    stage_done "suites"
else
    # The first build's few suites wait on processes they start and kill far more than
    # they compute: they run while the sanitizer build compiles, their report follows it.
    FIRST_LOG="$XVFB_DIR/first-suites.log"
    FIRST_START=$SECONDS
    (
        rc=0
        run_first_suites "$@" >"$FIRST_LOG" 2>&1 || rc=$?
        echo "$rc" >"$FIRST_LOG.rc"
        echo $((SECONDS - FIRST_START)) >"$FIRST_LOG.time"
    ) &
    FIRST_PID=$!
fi

# Second build folder: the suites with AddressSanitizer and UndefinedBehaviorSanitizer
# (a finding fails its suite), widgets included (offscreen), and each fuzzing harness
# over its corpus.
if [[ "$SANITIZE" != 0 ]]; then
    ASAN_DIR="${TIRSANEL_ASAN_BUILD_DIR:-$ROOT/build-asan}"
    stage "Sanitizer build"
    if [[ ! -f "$ASAN_DIR/build.ninja" ]]; then
        # clang compiles the suites about a quarter faster than gcc and checks more
        # (casts of pointers not yet set, for one); the libraries go in batches.
        compilers=()
        if command -v clang++-14 >/dev/null; then
            compilers=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
        fi
        cmake -S "$ROOT" -B "$ASAN_DIR" -G Ninja "${compilers[@]}" -DCMAKE_BUILD_TYPE=Debug \
            -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DTIRSANEL_SANITIZE=ON -DTIRSANEL_UNITY=ON \
            -DTIRSANEL_BUILD_BENCH=OFF -DTIRSANEL_BUILD_TOOLS=OFF -DTIRSANEL_FUZZ_REPLAY=ON ${TIRSANEL_CMAKE_ARGS:-}
    fi
    built=1
    cmake --build "$ASAN_DIR" -j "$JOBS" --target tirsanel_sanitizer_suites || built=0
    stage_done "sanitizer build"
    wait "$FIRST_PID" || true
    echo "== Suites of the first build (beside the sanitizer build)"
    cat "$FIRST_LOG"
    [[ "$(cat "$FIRST_LOG.rc" 2>/dev/null)" == 0 ]] || status=1
    first_time=$(cat "$FIRST_LOG.time" 2>/dev/null || echo 0)
    STAGES+=("$(printf '%-34s %4d:%02d' "first build's suites (parallel)" $((first_time / 60)) $((first_time % 60)))")
    if ((built)); then
        stage "Suites and fuzz corpora under the sanitizers"
        ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$JOBS" -LE "$UNSANITIZED" "$@" || status=1
        stage_done "sanitizer suites, corpora"
    else
        echo "Die Sanitizer-Übersetzung ist fehlgeschlagen." >&2
        status=1
    fi
fi
summary
exit $status
