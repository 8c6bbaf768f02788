#!/bin/sh
# Makes a fresh Wine prefix inside the build folder for one test run:
# no Z: drive (the host root stays out of reach of every directory walk), the
# build folder as drive W:, the repository's test fixtures as drive V:, and a
# persistent wineserver for the whole run.
# Usage: wine-prepare.sh BUILD_DIR
set -eu
. "$(dirname "$0")/wine-layout.sh"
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
if [ ! -f "$VEL_FIXTURES/MANIFEST.tsv" ]; then
    echo "wine-prepare: the test fixtures are missing in $VEL_FIXTURES" >&2
    exit 1
fi
ln -sfn "$VEL_FIXTURES" "$WINEPREFIX/dosdevices/$VEL_FIXTURES_DRIVE:"
# Without a window manager Wine draws no frames or captions unless it manages
# the windows itself.
"$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
# The system's own faces (MS Sans Serif, Courier, System) instead of DejaVu
# for every face; the window checks measure text in them.
if [ ! -d /usr/share/wine/fonts ]; then
    echo "wine-prepare: fonts-wine is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
/usr/lib/wine/wineserver -w
# A copy for the program itself, whose default desktop is a shell desktop
# with a taskbar: processes in different desktops cannot see each other's
# windows, so every program of that prefix opens in it. The window checks
# keep the plain desktop whose work area they measured. The keys go straight
# into the stopped copy's registry file, so no Wine starts without a display.
# A check that prepares a prefix of its own elsewhere leaves this copy
# alone: another check may be running in it.
if [ "$WINEPREFIX" = "$VEL_BUILD_DIR/wineprefix" ]; then
rm -rf "$VEL_SHELL_PREFIX"
cp -a "$WINEPREFIX" "$VEL_SHELL_PREFIX"
stamp=$(date +%s)
cat >>"$VEL_SHELL_PREFIX/user.reg" <<EOF

[Software\\\\Wine\\\\Explorer] $stamp
"Desktop"="shell"

[Software\\\\Wine\\\\Explorer\\\\Desktops] $stamp
"shell"="1024x768"
EOF
fi
echo "wine-prepare: prefix ready in $(( $(date +%s) - start )) s"
