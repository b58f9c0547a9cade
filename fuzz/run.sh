#!/usr/bin/env bash
# Builds the fuzzing harnesses (if needed) and runs each for SECONDS (default 600).
#
#   fuzz/run.sh [SECONDS] [HARNESS...]
#
# Environment: TIRSANEL_FUZZ_BUILD_DIR (default <repo>/build-fuzz), FUZZ_JOBS (harnesses
# run at once, default 1), FUZZ_BUILD_JOBS (default 2).
#
# Seeds are fuzz/corpus/<harness>/ (read only); what a run learns goes to the build
# folder's fuzz-corpus/<harness>/, crashes to fuzz/findings/<harness>/. Prints per
# harness the executions (libFuzzer's final stats) and the crashes of this run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TIRSANEL_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-600}"
shift || true
JOBS="${FUZZ_JOBS:-1}"

ALL=(store exchange ics hol design settings sidefiles datapath migration zip syncd)
if [[ -f "$ROOT/fuzz/syncanswer.cpp" ]]; then
    ALL+=(syncanswer)
fi
HARNESSES=("$@")
if ((${#HARNESSES[@]} == 0)); then
    HARNESSES=("${ALL[@]}")
fi

# Longest input per harness: large enough for the structures each reader knows
# (a zip directory, a design with all its members), small enough to stay fast.
max_len() {
    case "$1" in
    zip | design | ics | store | exchange | syncd | syncanswer) echo 65536 ;;
    *) echo 16384 ;;
    esac
}

if ! command -v clang++-14 >/dev/null || [[ ! -e /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a ]]; then
    SUDO=""
    [[ $(id -u) -ne 0 ]] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends clang-14 libclang-rt-14-dev
fi
if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
    CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DTIRSANEL_FUZZ=ON -DTIRSANEL_BUILD_TESTS=OFF -DTIRSANEL_BUILD_BENCH=OFF
fi
targets=()
for h in "${HARNESSES[@]}"; do targets+=("fuzz_$h"); done
cmake --build "$BUILD_DIR" -j "${FUZZ_BUILD_JOBS:-2}" --target "${targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
LOGS="$BUILD_DIR/fuzz-logs"
mkdir -p "$LOGS"

run_one() {
    local h="$1"
    local seeds="$ROOT/fuzz/corpus/$h" work="$BUILD_DIR/fuzz-corpus/$h" findings="$ROOT/fuzz/findings/$h"
    mkdir -p "$seeds" "$work" "$findings"
    local marker="$LOGS/$h.start"
    touch "$marker"
    # -timeout: an input that takes this long counts as a hang, which is a finding too.
    "$BUILD_DIR/fuzz/fuzz_$h" "$work" "$seeds" -max_total_time="$SECONDS_EACH" -max_len="$(max_len "$h")" \
        -timeout=25 -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix="$findings/" \
        >"$LOGS/$h.log" 2>&1 || true
    local execs crashes
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$LOGS/$h.log" | tail -1)
    crashes=$(find "$findings" -maxdepth 1 -type f -newer "$marker" | sort)
    printf '%-11s %10s executions in %ss, ' "$h" "${execs:-?}" "$SECONDS_EACH"
    if [[ -z "$crashes" ]]; then
        echo "no crash"
    else
        echo "CRASH (log: $LOGS/$h.log):"
        sed 's/^/    /' <<<"$crashes"
    fi
}

status=0
running=0
for h in "${HARNESSES[@]}"; do
    run_one "$h" &
    running=$((running + 1))
    if ((running >= JOBS)); then
        wait -n || status=1
        running=$((running - 1))
    fi
done
wait || status=1
if compgen -G "$ROOT/fuzz/findings/*/*" >/dev/null; then
    echo "Findings kept in fuzz/findings/ (fix each and move its input to fuzz/corpus/<harness>/regress-*)."
fi
exit $status
