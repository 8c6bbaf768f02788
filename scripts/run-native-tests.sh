#!/bin/sh
# Builds the windows-free codec code and the task ring natively with clang
# under AddressSanitizer and UndefinedBehaviorSanitizer, runs their tests
# and host checks (and the task tests built for i386 under qemu-i386), then
# runs every libFuzzer target the build lists (fuzzers.txt) on
# its checked-in seeds, the targets sharing one fixed time budget.
#
#   sh scripts/run-native-tests.sh [BUILD-DIR] [FUZZ-SECONDS] [TEST-REGEX]
#
# BUILD-DIR defaults to build/native. FUZZ-SECONDS is the total fuzzing time,
# split evenly across the fuzzers run (default 240; 0 skips fuzzing).
# TEST-REGEX limits the tests and the fuzzers run. A build error still runs
# what was built, then fails; a listed fuzzer that is missing fails the run.
# CTest writes each test's result and time to BUILD-DIR/ctest-junit.xml.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/native}
FUZZ_SECONDS=${2:-240}
REGEX=${3:-}

# The fuzzers need libFuzzer, which only clang has.
if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
    echo "run-native-tests: clang is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

status=0
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT/native" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ || exit 1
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

# Runs one fuzzer for the given seconds on its seeds; a new corpus grows in
# the build folder, the checked-in seeds are only read.
fuzz_one() {
    name=$1 binary=$2 seeds=$3 seconds=$4
    if [ ! -x "$binary" ]; then
        echo "run-native-tests: the fuzzer $name was not built ($binary)" >&2
        return 1
    fi
    if [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
        echo "run-native-tests: the fuzzer $name has no seeds in $seeds" >&2
        return 1
    fi
    corpus="$BUILD/corpus/$name"
    mkdir -p "$corpus"
    echo "run-native-tests: fuzzing $name for $seconds s"
    if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 "$corpus" "$seeds" >"$BUILD/$name.log" 2>&1; then
        echo "run-native-tests: $name found a fault:" >&2
        tail -n 60 "$BUILD/$name.log" >&2
        return 1
    fi
    grep -E "stat::number_of_executed_units" "$BUILD/$name.log" || true
}

if [ "$FUZZ_SECONDS" -gt 0 ]; then
    list="$BUILD/fuzzers.txt"
    if [ ! -s "$list" ]; then
        echo "run-native-tests: $list lists no fuzzer (configured without clang or with VEL_FUZZ=OFF?)" >&2
        exit 1
    fi
    chosen="$BUILD/fuzzers-chosen.txt"
    if [ -n "$REGEX" ]; then
        awk -F '\t' -v re="$REGEX" '$1 ~ re' "$list" >"$chosen"
    else
        cp "$list" "$chosen"
    fi
    count=$(wc -l <"$chosen")
    if [ "$count" -gt 0 ]; then
        share=$((FUZZ_SECONDS / count))
        [ "$share" -gt 0 ] || share=1
        tab=$(printf '\t')
        while IFS="$tab" read -r name binary seeds; do
            fuzz_one "$name" "$binary" "$seeds" "$share" || status=1
        done <"$chosen"
    fi
fi
exit $status
