#!/bin/sh
# Fills the demo folder that `make run` maps as a drive, with the build's own
# velfs under Wine: text files, a subdirectory, SAMPLE.ZIP (velfs a) and
# FLOPPY.VEL (velfs mkimg, then format in floppy drive A:, then cp).
# The folder is made beside it first and takes the old one's place only when
# complete. velfs runs in a Wine prefix of its own inside the build folder
# (BUILD_DIR/demo-maker/prefix, whose drive A: is a floppy drive), so the
# drive mapping meets no test.
# Usage: make-demo-drive.sh BUILD_DIR VELFS_EXE
set -eu
. "$(dirname "$0")/wine-layout.sh"
here=$(cd "$(dirname "$0")" && pwd)
VEL_BUILD_DIR=$(cd "$1" && pwd)
velfs_exe=$2
work="$VEL_BUILD_DIR/demo-maker"
export WINEPREFIX="$work/prefix"
. "$here/wine-env.sh"
letter=$(echo "$VEL_DEMO_DRIVE" | tr a-z A-Z)
stage="$work/stage"
made="$work/demo"

fail() {
    echo "make-demo-drive: $*" >&2
    exit 1
}

velfs() {
    "$here/wine-run" "$VEL_BUILD_DIR" "$velfs_exe" "$@" </dev/null || fail "velfs $* failed"
}

# A host path inside the build folder as velfs sees it (W:\...).
win() {
    vel_windows_path "$1"
}

# Text files end their lines with CR LF, as on the program's systems.
text() {
    mkdir -p "$(dirname "$1")"
    sed 's/$/\r/' >"$1"
}

prepare_prefix() {
    [ -d "$WINEPREFIX/dosdevices" ] && return 0
    "$here/wine-prepare.sh" "$VEL_BUILD_DIR" >/dev/null
    # The drive kind is read when the wineserver starts.
    "$WINE64" reg add 'HKLM\Software\Wine\Drives' /v a: /d floppy /f >/dev/null 2>&1 ||
        fail "drive A: could not be made a floppy drive in $WINEPREFIX"
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    /usr/lib/wine/wineserver -w
}

write_stage() {
    rm -rf "$stage"
    text "$stage/drive/README.TXT" <<EOF
Velwin demo drive
=================

make run maps this folder as drive $letter: and opens directory windows on
the drive, on the floppy image and on the archive. It holds:

  README.TXT    this file
  NOTES.TXT     a few notes
  NUMBERS.TXT   the numbers 1 to 5000, one a line
  DOCS\\         a subdirectory with two files
  SAMPLE.ZIP    a ZIP archive with files and a directory
  FLOPPY.VEL    a 1.44 MB FAT12 floppy image with files and a directory

Both containers open as directories: $letter:\\SAMPLE.ZIP: and $letter:\\FLOPPY.VEL:.
The build made everything here with velfs. It makes the folder again when
velfs or scripts/make-demo-drive.sh changes; what was changed here is lost
then.
EOF
    text "$stage/drive/NOTES.TXT" <<'EOF'
Things to try:
- Enter on SAMPLE.ZIP opens the archive in place; Backspace goes back.
- A right double click opens a directory in a new window.
- The drive's taskbar icon opens another window on the drive.
EOF
    seq 1 5000 | text "$stage/drive/NUMBERS.TXT"
    text "$stage/drive/DOCS/KEYS.TXT" <<'EOF'
Enter        open the current entry
Backspace    go to the parent directory
Alt+letter   go to another drive
EOF
    text "$stage/drive/DOCS/FORMATS.TXT" <<'EOF'
Archives: ZIP, ARJ, RAR, LHA, TAR, GZIP.
Disk images: FAT12 floppy images (.VEL).
EOF
    text "$stage/zip/HELLO.TXT" <<'EOF'
Hello from inside SAMPLE.ZIP.
EOF
    seq 1000 1 3999 | sed 's/.*/& & &/' | text "$stage/zip/TABLE.TXT"
    text "$stage/zip/LETTERS/FIRST.TXT" <<'EOF'
The first letter, in a directory of the archive.
EOF
    text "$stage/zip/LETTERS/SECOND.TXT" <<'EOF'
The second letter.
EOF
    text "$stage/floppy/DISK.TXT" <<'EOF'
A file on the floppy image FLOPPY.VEL.
EOF
    text "$stage/floppy/TOOLS/LIST.TXT" <<'EOF'
velfs mkimg, velfs format, velfs cp
EOF
}

make_demo() {
    rm -rf "$made"
    velfs cp -r "$(win "$stage/drive")" "$(win "$made")"
    velfs a "$(win "$made/SAMPLE.ZIP")" "$(win "$stage/zip/HELLO.TXT")" "$(win "$stage/zip/TABLE.TXT")" \
        "$(win "$stage/zip/LETTERS")"
    velfs mkimg "$(win "$made/FLOPPY.VEL")" 1.44M
    # The image as the disk in floppy drive A: for the format.
    floppy="$WINEPREFIX/dosdevices/a::"
    rm -f "$floppy"
    ln -s "$made/FLOPPY.VEL" "$floppy"
    status=0
    "$here/wine-run" "$VEL_BUILD_DIR" "$velfs_exe" format A: 1.44M </dev/null || status=$?
    rm -f "$floppy"
    [ "$status" -eq 0 ] || fail "velfs format A: 1.44M failed"
    velfs cp -r "$(win "$stage/floppy/DISK.TXT")" "$(win "$stage/floppy/TOOLS")" "$(win "$made/FLOPPY.VEL"):\\"
}

prepare_prefix
write_stage
make_demo
/usr/lib/wine/wineserver -k 2>/dev/null || true
rm -rf "$VEL_BUILD_DIR/demo"
mv "$made" "$VEL_BUILD_DIR/demo"
echo "make-demo-drive: $VEL_BUILD_DIR/demo is ready"
