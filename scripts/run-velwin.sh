#!/bin/sh
# Starts Velwin under Wine on $DISPLAY (a virtual display when none is set).
# Usage: run-velwin.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
VEL_BUILD_DIR=$(cd "$1" && pwd)
. "$here/wine-env.sh"

if [ ! -d "$WINEPREFIX/dosdevices" ]; then
    "$here/wine-prepare.sh" "$VEL_BUILD_DIR"
fi
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
    echo "run-velwin: DISPLAY is not set; starting a virtual display :95"
    Xvfb :95 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:95
    sleep 1
fi
trap 'if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi' EXIT

program="$VEL_BUILD_DIR/app/Velwin.exe"
if [ -f "$program" ]; then
    "$WINE64" "$(vel_windows_path "$program")" "$@"
    exit $?
fi

# Velwin's start-up is not built yet: the window framework's demo shows
# what exists so far (windows of each kind with probe cells); it logs every
# layout and input event into the build folder.
echo "run-velwin: Velwin's start-up is not built yet; starting uidemo instead (log in uidemo.log)."
"$WINE64" "$(vel_windows_path "$VEL_BUILD_DIR/tools/uidemo/uidemo.exe")" "$(vel_windows_path "$VEL_BUILD_DIR/uidemo.log")"
