#!/bin/sh
# Makes a fresh Wine prefix inside the build folder for one test run:
# no Z: drive (the host root stays out of reach of every directory walk), the
# build folder as drive W:, the shared fixtures as drive V:, and a persistent wineserver for the whole run.
# Usage: wine-prepare.sh BUILD_DIR
set -eu
VEL_BUILD_DIR=$(cd "$1" && pwd)
. "$(dirname "$0")/wine-env.sh"

/usr/lib/wine/wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
start=$(date +%s)
"$WINE64" wineboot -i >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w
rm -f "$WINEPREFIX/dosdevices/z:"
ln -sfn "$VEL_BUILD_DIR" "$WINEPREFIX/dosdevices/$VEL_BUILD_DRIVE:"
if [ -d "$VEL_FIXTURES" ]; then
    ln -sfn "$VEL_FIXTURES" "$WINEPREFIX/dosdevices/$VEL_FIXTURES_DRIVE:"
fi
# Without a window manager Wine draws no frames or captions unless it manages
# the windows itself.
"$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
# The system's own faces (MS Sans Serif, Courier, System) instead of DejaVu
# for every face.
if [ -d /usr/share/wine/fonts ]; then
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
fi
/usr/lib/wine/wineserver -w
echo "wine-prepare: prefix ready in $(( $(date +%s) - start )) s"
