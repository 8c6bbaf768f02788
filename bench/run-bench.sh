#!/bin/bash
# Every benchmark, or the parts named:
#
#   bash bench/run-bench.sh [codec] [open] [extract] [list] [zipadd] [lists] [sfx] [perfile]
#                           [filewindow] [editor]
#
# codec    our inflate and deflate against gzip and libdeflate, our -lh5-
#          against lhasa, jlha and gzip, our ARJ method 1 against arj and gzip,
#          our RAR 1.5 against arj -m1, gzip and unar
#          (bench/codec-bench.sh, on a native Release build in CODEC_BUILD,
#          default /tmp/velwin-bench)
# open, extract, list
#          velfs under Wine against the host's tools (bench/velfs-bench.sh,
#          on the x86_64 build in VEL_BUILD, default build/x86_64)
# zipadd   velfs a of 1,000 and of 10,000 files into a new ZIP archive and
#          the ratio of the two times (bench/velfs-bench.sh, same build)
# lists    deleting many widest items from a large list box
#          (bench/lists-bench.sh, same build)
# sfx      a 100 MB ZIP self-extractor under Wine against unzip
#          (bench/sfx-bench.sh, on the same build)
# perfile  velfs x of a tree of 1,145 files from TAR, .tar.gz, LHA and ARJ,
#          velfs cp -r of it, and a 72 MiB .gz, against tar, lhasa, arj,
#          gzip, cp and a floor program that writes the same files with bare
#          CreateFileA/WriteFile/CloseHandle (bench/perfile-bench.sh, same build)
# filewindow
#          directory windows on folders of 25,000, 50,000 and 100,000 files:
#          opening, sorting by each header, scrolling, inverting marks, a
#          filtered reload and 10,000 additions as listing events, their
#          growth per doubling and the open against velfs ls
#          (bench/filewindow-bench.sh, same build)
# editor   the text editor's load, find, replace-all, save and undo of texts
#          of 12.5, 25 and 50 MB beside wc -l, grep -c, sed and cp
#          (bench/editor-bench.sh, same build)
#
# Not a test: nothing here fails the build.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
PARTS="$*"
[ -n "$PARTS" ] || PARTS="codec open extract list zipadd lists sfx perfile filewindow editor"
status=0
velfs_parts=""
for part in $PARTS; do
    case "$part" in
        codec) bash "$HERE/codec-bench.sh" "${CODEC_BUILD:-/tmp/velwin-bench}" || status=1 ;;
        open | extract | list | zipadd) velfs_parts="$velfs_parts $part" ;;
        lists) bash "$HERE/lists-bench.sh" || status=1 ;;
        sfx) bash "$HERE/sfx-bench.sh" || status=1 ;;
        perfile) bash "$HERE/perfile-bench.sh" || status=1 ;;
        filewindow) bash "$HERE/filewindow-bench.sh" || status=1 ;;
        editor) bash "$HERE/editor-bench.sh" || status=1 ;;
        *) echo "unknown part: $part (codec, open, extract, list, zipadd, lists, sfx, perfile, filewindow, editor)" >&2
           exit 2 ;;
    esac
done
if [ -n "$velfs_parts" ]; then
    # shellcheck disable=SC2086
    bash "$HERE/velfs-bench.sh" $velfs_parts || status=1
fi
exit $status
