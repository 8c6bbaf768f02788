#!/bin/sh
# Runs every registered test of an x86_64 build under Wine: a fresh prefix,
# a virtual display when none is set, one persistent wineserver for the run.
# CTest writes each test's result and time to BUILD_DIR/ctest-junit.xml.
# Usage: run-tests.sh BUILD_DIR [extra ctest arguments]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
VEL_BUILD_DIR=$(cd "$1" && pwd)
shift
. "$here/wine-env.sh"

"$here/wine-prepare.sh" "$VEL_BUILD_DIR"

xvfb_pid=""
cleanup() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT INT TERM

if [ -z "${DISPLAY:-}" ]; then
    n=91
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    i=0
    while [ ! -e "/tmp/.X11-unix/X$n" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
fi

/usr/lib/wine/wineserver -p || true  # already running is fine
# Start Wine's own system processes now, with their output going nowhere:
# started by the first test instead, they would inherit that test's output
# pipe and CTest would wait for it until the time-out.
"$WINE64" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
ctest --test-dir "$VEL_BUILD_DIR" --output-on-failure --output-junit "$VEL_BUILD_DIR/ctest-junit.xml" \
    -j "$(nproc)" "$@"
