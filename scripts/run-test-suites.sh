#!/bin/sh
# Runs both test suites, each whatever the other gave: the Wine suite of the
# x86_64 build, then the native sanitizer suite with its fuzzers. Prints both
# results, the time of each and the ten slowest tests, and fails when either
# suite failed; with --no-skips (CI) also when a test was skipped.
# Usage: run-test-suites.sh [--no-skips] [BUILD-ROOT]   (default: build)
set -u
here=$(cd "$(dirname "$0")" && pwd)
report_options=""
if [ "${1:-}" = "--no-skips" ]; then
    report_options="--fail-on-skipped"
    shift
fi
root=${1:-build}
wine_junit="$root/x86_64/ctest-junit.xml"
native_junit="$root/native/ctest-junit.xml"
# Results of an earlier run must not stand in for a suite that never started.
rm -f "$wine_junit" "$native_junit"

outcome() { if [ "$1" -eq 0 ]; then echo passed; else echo "FAILED, exit code $1"; fi; }

start=$(date +%s)
sh "$here/run-tests.sh" "$root/x86_64"
wine_status=$?
wine_done=$(date +%s)
sh "$here/run-native-tests.sh" "$root/native"
native_status=$?
native_done=$(date +%s)

# shellcheck disable=SC2086
python3 "$here/test-report.py" $report_options "Wine=$wine_junit" "native=$native_junit"
report_status=$?
echo "tests: Wine suite $((wine_done - start)) s ($(outcome $wine_status)), native suite $((native_done - wine_done)) s ($(outcome $native_status))"
if [ $wine_status -ne 0 ] || [ $native_status -ne 0 ] || [ $report_status -ne 0 ]; then
    exit 1
fi
