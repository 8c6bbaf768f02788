#!/bin/sh
# Installs the Debian packages that building and testing Velwin need, and
# only those that are missing, so that a second run costs nothing.
set -eu

PACKAGES="
cmake
ninja-build
make
g++-mingw-w64-x86-64-posix
g++-mingw-w64-i686-win32
wine
wine64
xvfb
xauth
googletest
python3
zip
unzip
xclip
tzdata
mtools
dosfstools
lhasa
unar
jlha-utils
arj
p7zip-full
libdeflate-tools
gzip
tar
libarchive-tools
pigz
clang
libclang-rt-dev
gcc-multilib
g++-multilib
qemu-user
xdotool
x11-utils
x11-apps
imagemagick
libwmf-bin
fonts-urw-base35
fonts-wine
unrtf
libreoffice-writer-nogui
liblnk-utils
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    echo "install-deps: installing$missing"
    SUDO=""
    if [ "$(id -u)" != 0 ]; then
        SUDO="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# Every program the build and the checks call, by the name its own package
# gives it (lhasa and jlha, never the name "lha" that Debian's alternatives
# point at either of them). A package that is installed but lacks one, or a
# name that was removed by hand, fails here rather than in the middle of the
# tests.
COMMANDS="
cmake ninja make python3
x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-win32 x86_64-w64-mingw32-objdump
/usr/lib/wine/wine64 /usr/lib/wine/wineserver
Xvfb xauth xdotool xwininfo xprop xwd xclip import convert identify
zip unzip 7z lhasa jlha arj unar lsar bsdtar tar gzip pigz libdeflate-gzip libdeflate-gunzip
mformat minfo mdir mcopy mtype mmd mlabel fsck.fat mkfs.fat diff cmp
clang g++ qemu-i386 unrtf soffice wmf2svg lnkinfo
"
absent=""
for c in $COMMANDS; do
    if ! command -v "$c" >/dev/null 2>&1; then
        absent="$absent $c"
    fi
done
for f in /usr/src/googletest /usr/share/wine/fonts /usr/share/zoneinfo/Europe/Berlin; do
    if [ ! -e "$f" ]; then
        absent="$absent $f"
    fi
done
if [ -n "$absent" ]; then
    echo "install-deps: missing after installation:$absent" >&2
    exit 1
fi
