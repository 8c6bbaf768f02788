#!/bin/sh
# Builds the windows-free codec code natively under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs its tests and host checks, then runs every
# libFuzzer target for a bounded time.
#
#   sh scripts/run-native-tests.sh [BUILD-DIR] [FUZZ-SECONDS] [TEST-REGEX]
#
# BUILD-DIR defaults to build/native, FUZZ-SECONDS to 30 (0 skips fuzzing),
# TEST-REGEX limits the tests (and the fuzzers) run. A build error still runs
# what was built, then fails. CTest writes each test's result and time to
# BUILD-DIR/ctest-junit.xml.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/native}
FUZZ_SECONDS=${2:-30}
REGEX=${3:-}

if command -v clang++ >/dev/null 2>&1; then
    COMPILERS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
else
    COMPILERS=""
fi

status=0
if [ ! -f "$BUILD/build.ninja" ]; then
    # shellcheck disable=SC2086
    cmake -S "$ROOT/native" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $COMPILERS || exit 1
fi
if ! cmake --build "$BUILD" -- -k 0; then
    echo "run-native-tests: the build failed" >&2
    status=1
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [ -n "$REGEX" ]; then
    (cd "$BUILD" && ctest --output-on-failure --output-junit "$(pwd)/ctest-junit.xml" -j4 -R "$REGEX") || status=1
else
    (cd "$BUILD" && ctest --output-on-failure --output-junit "$(pwd)/ctest-junit.xml" -j4) || status=1
fi

if [ "$FUZZ_SECONDS" -gt 0 ]; then
    for fuzzer in "$BUILD"/*_fuzz; do
        [ -x "$fuzzer" ] || continue
        name=$(basename "$fuzzer")
        if [ -n "$REGEX" ] && ! echo "$name" | grep -Eq "$REGEX"; then
            continue
        fi
        corpus="$BUILD/corpus/$name"
        mkdir -p "$corpus"
        seeds="$ROOT/fuzz/corpus/$name"
        [ -d "$seeds" ] || seeds=""
        echo "run-native-tests: fuzzing $name for $FUZZ_SECONDS s"
        # shellcheck disable=SC2086
        if ! "$fuzzer" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
                -print_final_stats=1 "$corpus" $seeds >"$BUILD/$name.log" 2>&1; then
            echo "run-native-tests: $name found a fault:" >&2
            tail -n 60 "$BUILD/$name.log" >&2
            status=1
        else
            grep -E "stat::number_of_executed_units" "$BUILD/$name.log" || true
        fi
    done
fi
exit $status
