#!/bin/sh
# Writes the seed images of disk_image_fuzz into fuzz/corpus/disk_image_fuzz:
# floppy images that mkfs.fat and mtools make (long names, nested folders,
# a label, files over several clusters), cut behind the last used cluster
# because the fuzzer reads the rest of an image as zeros. Needs dosfstools
# and mtools.
set -eu
out=$(cd "$(dirname "$0")" && pwd)/corpus/disk_image_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1
mkdir -p "$out"
printf 'a small text\n' >"$work/small"
i=0
while [ $i -lt 3000 ]; do printf '%04d ' $i; i=$((i + 1)); done >"$work/large"

# Keeps the boot sector, FATs, root directory and the first clusters.
cut_image() {
    head -c "$2" "$1" >"$out/$3"
}

mkfs.fat -C -F 12 -M 0xF0 -n SEEDS "$work/a.img" 1440 >/dev/null
mmd -i "$work/a.img" "::/A folder with a long name"
mmd -i "$work/a.img" "::/A folder with a long name/Inner"
mcopy -i "$work/a.img" "$work/small" "::/A folder with a long name/Inner/Deep file name.txt"
mcopy -i "$work/a.img" "$work/large" "::/Large file over clusters.bin"
mcopy -i "$work/a.img" "$work/small" "::/README.TXT"
cut_image "$work/a.img" 65536 mkfs-1440-long-names.img

mformat -C -f 720 -v LABEL720 -i "$work/b.img" ::
mcopy -i "$work/b.img" "$work/small" "::/longprefix one.txt"
mcopy -i "$work/b.img" "$work/small" "::/longprefix two.txt"
mmd -i "$work/b.img" "::/SUB"
mcopy -i "$work/b.img" "$work/large" "::/SUB/data.bin"
cut_image "$work/b.img" 65536 mformat-720-aliases.img

mkfs.fat -C -F 12 -M 0xFD -s 2 -r 112 -g 2/9 "$work/c.img" 360 >/dev/null
mcopy -i "$work/c.img" "$work/large" "::/TWO SECTOR CLUSTERS.BIN"
cut_image "$work/c.img" 40960 mkfs-360-two-sector-clusters.img
