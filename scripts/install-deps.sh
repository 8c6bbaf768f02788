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
xdotool
x11-utils
x11-apps
imagemagick
libwmf-bin
fonts-wine
unrtf
libreoffice-writer-nogui
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "install-deps: installing$missing"
SUDO=""
if [ "$(id -u)" != 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
