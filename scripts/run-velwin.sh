#!/bin/sh
# Starts Velwin under Wine on $DISPLAY (a virtual display when none is set),
# in the prefix whose programs open in a shell desktop with a taskbar.
# Usage: run-velwin.sh BUILD_DIR [ARGUMENT...]
# VEL_RUN_DIR names another folder that holds Velwin.exe and its
# configuration (a check runs a copy there); the default is BUILD_DIR/app.
set -eu
. "$(dirname "$0")/wine-layout.sh"
here=$(cd "$(dirname "$0")" && pwd)
VEL_BUILD_DIR=$(cd "$1" && pwd)
shift
. "$here/wine-env.sh"
export WINEPREFIX="$VEL_SHELL_PREFIX"

# The shell prefix is made as a copy of the build's test prefix.
if [ ! -d "$WINEPREFIX/dosdevices" ]; then
    WINEPREFIX="$VEL_BUILD_DIR/wineprefix" "$here/wine-prepare.sh" "$VEL_BUILD_DIR"
fi
# The demo folder that the build fills (scripts/make-demo-drive.sh) is a
# drive of the prefix. It is linked before Velwin starts the prefix's
# wineserver, so the drive is present at start and the change watcher
# follows it; the link stays in the prefix for later runs.
demo="$VEL_BUILD_DIR/demo"
if [ ! -f "$demo/README.TXT" ]; then
    echo "run-velwin: the demo folder $demo is missing (the build fills it)" >&2
    exit 1
fi
ln -sfn "$demo" "$WINEPREFIX/dosdevices/$VEL_DEMO_DRIVE:"
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
    echo "run-velwin: DISPLAY is not set; starting a virtual display :95"
    Xvfb :95 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:95
    sleep 1
fi
trap 'if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi' EXIT

run_dir="${VEL_RUN_DIR:-$VEL_BUILD_DIR/app}"
program="$run_dir/Velwin.exe"
if [ ! -f "$program" ]; then
    echo "run-velwin: $program is not built" >&2
    exit 1
fi
# A configuration of its own beside the program on the first run: the
# product's defaults with the main taskbar icon turned on (bit 20 of the
# first settings word), since Velwin has no other window to be ended from
# yet, the product's default window type (bits 24-25 clear: a directory
# Command opens a tree with directory), the default commands, so the first
# start finds none missing (Show Directory and the main menu's directory
# entries with that type, as a first start writes them), and three saved
# directory windows that the start opens again: the demo drive's root, its
# floppy image and its archive. The user's later changes are kept.
config="$run_dir/VELWIN.INI"
if [ ! -f "$config" ]; then
    sed 's/$/\r/' "$here/run-velwin.ini" >"$config"
fi
echo "run-velwin: the demo folder $demo is drive $(echo "$VEL_DEMO_DRIVE" | tr a-z A-Z):"
echo "run-velwin: Velwin runs in a Wine shell desktop; end it from its main icon's menu (Close) or with"
echo "            WINEPREFIX=$WINEPREFIX $WINE64 wineboot --end-session"
status=0
"$WINE64" "$(vel_windows_path "$program")" "$@" || status=$?
# Velwin has ended: what is left of its session in the prefix (the shell
# desktop, a help window it opened) ends with it, and so does make run.
/usr/lib/wine/wineserver -k 2>/dev/null || true
exit "$status"
