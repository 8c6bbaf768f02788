#!/bin/bash
# What each file costs: extracting a tree of 1,145 files (72 MiB, mixed
# sizes, 45 folders; bench/make_file_tree.py, the same tree every time)
# from TAR, .tar.gz, LHA and ARJ archives with `velfs x`, copying it with
# `velfs cp -r`, and one 72 MiB .gz of the same bytes, beside
#
#   the peers  tar -xf, tar -xzf, lhasa x, arj x, gzip -dc, cp -r on the host
#   the floor  bench/write_floor.cpp under Wine: the same files written with
#              nothing but CreateFileA/WriteFile/CloseHandle (from one blob
#              of their bytes for the extractions, file by file for the copy)
#
#   bash bench/perfile-bench.sh
#
# Target: velfs x of the TAR and velfs cp -r within 1.5 times the floor.
# The archives are made by the peers (tar, gzip, jlha, arj). Every run
# writes into a folder that does not exist yet (removed before the run,
# untimed); the commands run in turns, RUNS times (default 3), and the
# median wall time counts. VEL_BUILD (default build/x86_64) holds
# velfs.exe; the floor program is compiled with x86_64-w64-mingw32-g++.
# The Wine prefix is made fresh in a temporary folder (KEEP_WORK=1 keeps
# it) and its wineserver is kept running; output goes to files, never to a
# pipe. Each velfs output is compared with the tree (diff -r) once.
# Not a test: nothing here fails the build.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VEL_BUILD:-$ROOT/build/x86_64}
RUNS=${RUNS:-3}
VELFS_EXE="$BUILD/tools/velfs/velfs.exe"
CXX=x86_64-w64-mingw32-g++
. "$ROOT/bench/wine-prefix.sh"

if [ ! -f "$VELFS_EXE" ]; then
    echo "no $VELFS_EXE: build the velfs target of the x86_64 build first" >&2
    exit 1
fi
for tool in python3 tar gzip jlha lhasa arj "$CXX" "$WINE64" "$WINESERVER"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing tool: $tool" >&2; exit 1; }
done

# W: is a fixed disk for Wine and the program (A: and B: would be taken for
# floppy drives, which the program treats as removable).
start_wine_prefix perfile w
"$CXX" -O2 -Wall -Wextra -static -o "$WORK/write_floor.exe" "$ROOT/bench/write_floor.cpp" || exit 1
cp "$VELFS_EXE" "$WORK/velfs.exe"
# The first program of a prefix starts Wine's own services: not timed.
"$WINE64" 'W:\velfs.exe' drives </dev/null >"$WORK/drives.txt" 2>&1
grep -q '^W: 21 ' "$WORK/drives.txt" || { echo "W: is no fixed disk for velfs:" >&2; cat "$WORK/drives.txt" >&2; exit 1; }

echo "== making the tree and the archives"
cd "$WORK" || exit 1
python3 "$ROOT/bench/make_file_tree.py" tree manifest.txt blob || exit 1
FILES=$(grep -c '^F ' manifest.txt)
tar -cf tree.tar tree && gzip -6 -c tree.tar >tree.tar.gz && gzip -6 -c blob >blob.gz || exit 1
jlha a tree.lzh tree >jlha.txt 2>&1 || { cat jlha.txt; exit 1; }
arj a -r -y tree.arj tree >arj.txt 2>&1 || { cat arj.txt; exit 1; }
echo "$FILES files and $(grep -c '^D ' manifest.txt) folders, $(stat -c %s blob) bytes;" \
    "tree.tar $(stat -c %s tree.tar), tree.tar.gz $(stat -c %s tree.tar.gz), tree.lzh $(stat -c %s tree.lzh)," \
    "tree.arj $(stat -c %s tree.arj), blob.gz $(stat -c %s blob.gz) bytes"

VELFS="'$WINE64' 'W:\\velfs.exe'"
FLOOR="'$WINE64' 'W:\\write_floor.exe'"
# label|command (run in $WORK; it writes into out-LABEL, which is gone before)
ITEMS=(
    "floor-unpack|$FLOOR unpack 'W:\\blob' 'W:\\manifest.txt' 'W:\\out-floor-unpack'"
    "floor-copy|$FLOOR copy 'W:\\tree' 'W:\\out-floor-copy'"
    "velfs-tar|$VELFS x 'W:\\tree.tar' 'W:\\out-velfs-tar'"
    "peer-tar|mkdir out-peer-tar && tar -xf tree.tar -C out-peer-tar"
    "velfs-tgz|$VELFS x 'W:\\tree.tar.gz' 'W:\\out-velfs-tgz'"
    "peer-tgz|mkdir out-peer-tgz && tar -xzf tree.tar.gz -C out-peer-tgz"
    "velfs-lzh|$VELFS x 'W:\\tree.lzh' 'W:\\out-velfs-lzh'"
    "peer-lzh|mkdir out-peer-lzh && cd out-peer-lzh && lhasa xq ../tree.lzh"
    "velfs-arj|$VELFS x 'W:\\tree.arj' 'W:\\out-velfs-arj'"
    "peer-arj|mkdir out-peer-arj && cd out-peer-arj && arj x -y ../tree.arj"
    "velfs-gz|$VELFS x 'W:\\blob.gz' 'W:\\out-velfs-gz'"
    "peer-gz|mkdir out-peer-gz && gzip -dc blob.gz >out-peer-gz/blob"
    "velfs-cp|$VELFS cp -r 'W:\\tree' 'W:\\out-velfs-cp'"
    "peer-cp|cp -r tree out-peer-cp"
)

declare -A TIMES
for round in $(seq "$RUNS"); do
    echo "== round $round of $RUNS"
    for item in "${ITEMS[@]}"; do
        label=${item%%|*}
        command=${item#*|}
        rm -rf "out-$label"
        if ! /usr/bin/time -f '%e' -o time.txt bash -c "cd '$WORK' && $command" </dev/null >"run-$label.txt" 2>&1; then
            echo "$label failed:" >&2
            cat "run-$label.txt" >&2
            exit 1
        fi
        TIMES[$label]="${TIMES[$label]:-} $(cat time.txt)"
    done
done

# Every velfs output holds exactly the tree (the .gz: the blob).
for label in tar tgz lzh arj cp; do
    expected=tree
    written="out-velfs-$label/tree"
    [ "$label" = cp ] && written="out-velfs-cp"
    if diff -r "$expected" "$written" >/dev/null 2>&1; then
        echo "velfs $label wrote the tree: ok"
    else
        echo "velfs $label did not write the tree: FAULT"
    fi
done
cmp -s blob out-velfs-gz/blob && echo "velfs gz wrote the blob: ok" || echo "velfs gz did not write the blob: FAULT"

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A MEDIAN
for item in "${ITEMS[@]}"; do
    label=${item%%|*}
    MEDIAN[$label]=$(echo "${TIMES[$label]}" | median)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
per_file() { awk -v a="$1" -v n="$FILES" 'BEGIN { printf "%.2f", a * 1000 / n }'; }

echo
echo "== median wall times of $RUNS runs, seconds (ms/file: the time over $FILES files)"
printf '%-8s %-10s %8s %8s %8s %9s %8s %9s %9s\n' what peer velfs peer floor velfs/peer ms/file velfs/floor "target"
row() {
    local name=$1 peer_name=$2 velfs=$3 peer=$4 floor=$5 target=$6
    printf '%-8s %-10s %8s %8s %8s %9s %8s %9s %9s\n' "$name" "$peer_name" "$velfs" "$peer" "${floor:--}" \
        "$(ratio "$velfs" "$peer")" "$(per_file "$velfs")" "$( [ -n "$floor" ] && ratio "$velfs" "$floor" || echo -)" \
        "$target"
}
row "x tar" "tar -xf" "${MEDIAN[velfs-tar]}" "${MEDIAN[peer-tar]}" "${MEDIAN[floor-unpack]}" "<= 1.50"
row "x tgz" "tar -xzf" "${MEDIAN[velfs-tgz]}" "${MEDIAN[peer-tgz]}" "${MEDIAN[floor-unpack]}" ""
row "x lzh" "lhasa x" "${MEDIAN[velfs-lzh]}" "${MEDIAN[peer-lzh]}" "${MEDIAN[floor-unpack]}" ""
row "x arj" "arj x" "${MEDIAN[velfs-arj]}" "${MEDIAN[peer-arj]}" "${MEDIAN[floor-unpack]}" ""
row "x gz" "gzip -dc" "${MEDIAN[velfs-gz]}" "${MEDIAN[peer-gz]}" "" ""
row "cp -r" "cp -r" "${MEDIAN[velfs-cp]}" "${MEDIAN[peer-cp]}" "${MEDIAN[floor-copy]}" "<= 1.50"
echo "floor: unpack ${MEDIAN[floor-unpack]} s ($(per_file "${MEDIAN[floor-unpack]}") ms/file)," \
    "copy ${MEDIAN[floor-copy]} s ($(per_file "${MEDIAN[floor-copy]}") ms/file)"
echo "all runs:"
for item in "${ITEMS[@]}"; do
    label=${item%%|*}
    printf '  %-14s%s\n' "$label" "${TIMES[$label]}"
done
