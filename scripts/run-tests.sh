#!/bin/sh
# Runs every registered test of an x86_64 build under Wine: a fresh prefix,
# a virtual display when none is set, one persistent wineserver for the run.
# CTest writes each test's result and time to BUILD_DIR/ctest-junit.xml.
# Usage: run-tests.sh BUILD_DIR [extra ctest arguments]
set -eu
. "$(dirname "$0")/wine-layout.sh"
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
    # Xvfb picks a free display itself and names it once it accepts
    # connections, so runs that start at the same moment cannot collide.
    display_file="$VEL_BUILD_DIR/xvfb-display"
    : >"$display_file"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    i=0
    while ! grep -q '^[0-9]' "$display_file" && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
    n=$(head -n 1 "$display_file")
    if [ -z "$n" ]; then
        echo "run-tests: Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$n"
fi

/usr/lib/wine/wineserver -p || true  # already running is fine
# Start Wine's own system processes now, with their output going nowhere:
# started by the first test instead, they would inherit that test's output
# pipe and CTest would wait for it until the time-out.
"$WINE64" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
# The same holds for the process of Wine's default desktop, which the first
# program that asks for the desktop window starts and which ends once no
# program uses the desktop: it keeps the standard error of the program that
# started it, lives on that program's display and mirrors the clipboard to
# that display only. Started by a check, it would hold the check's output
# for as long as any other test uses the desktop, and a check with a display
# of its own would take the clipboard away from the run's display. The
# desktop keeper starts it here on the run's display and keeps it until this
# script ends and closes the keeper's input.
keeper="$VEL_BUILD_DIR/tests/desktop_keeper.exe"
if [ ! -f "$keeper" ]; then
    echo "run-tests: $keeper is not built" >&2
    exit 1
fi
keeper_input="$VEL_BUILD_DIR/desktop-keeper.fifo"
keeper_output="$VEL_BUILD_DIR/desktop-keeper.txt"
rm -f "$keeper_input"
mkfifo "$keeper_input"
: >"$keeper_output"
"$WINE64" "$(vel_windows_path "$keeper")" <"$keeper_input" >"$keeper_output" 2>/dev/null &
keeper_pid=$!
exec 8>"$keeper_input"
rm -f "$keeper_input"
i=0
while ! grep -q '^desktop ready' "$keeper_output" && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
if ! grep -q '^desktop ready' "$keeper_output"; then
    echo "run-tests: the default desktop did not start: $(cat "$keeper_output")" >&2
    exit 1
fi
status=0
ctest --test-dir "$VEL_BUILD_DIR" --output-on-failure --output-junit "$VEL_BUILD_DIR/ctest-junit.xml" \
    -j "$(nproc)" "$@" 8>&- || status=$?
# The keeper ends only when this script closes its input: gone before, the
# prefix's Wine was ended under the running checks (its wineserver killed or
# restarted), which fails whatever Wine program was running then.
if ! kill -0 "$keeper_pid" 2>/dev/null; then
    echo "run-tests: the desktop keeper ended during the run: the prefix's Wine processes were ended" >&2
    status=1
fi
exit "$status"
