#!/bin/bash
# Directory windows on host folders of 25,000, 50,000 and 100,000 files
# under Wine on a virtual display (xvfb-run):
#
#   bash bench/filewindow-bench.sh
#
# The folders hold empty or sparse files of many sizes and dates, every
# other one a .TMP file. filewindow_bench.exe opens a directory window on
# each and times, with the window drawn after each step: the open until the
# rows show, a sort by each column header, End, 1,000 rows and 100 pages of
# scrolling, inverting the marks, a reload through a filter that hides the
# .TMP half, and 10,000 files added as listing events. Then it opens a
# directory tree on host trees of 10,000 and 20,000 directories (100
# directories of 99 each), whose whole subtree the background task opens
# one directory per step, and times it until fully expanded and until every
# expansion box is settled. Then it opens the directory browser on a host
# tree of 100,000 files in 5,000 directories and times it until the whole
# tree is read, then per keystroke: a name typed letter by letter (prefix
# ranges), taken back to the empty text, and wildcard patterns. Last it
# opens a multi-directory window on a host tree of 100,000 files in 1,000
# directories and times the walk until the rows show, a sort by each
# header (the relative path among them), scrolling, inverting the marks (one
# batch per listing) and a reload through the filter that hides the .TMP
# half (from the held listings, without reading the disk). It prints the times,
# their growth per doubling of the files (goal: at most about 2.2) and the
# open against `velfs ls` of the same folder in the same Wine prefix (goal:
# at most about twice; best wall time of BENCH_RUNS, default 3, runs).
#
# VEL_BUILD (default build/x86_64 of this checkout) holds
# bench/filewindow/filewindow_bench.exe and tools/velfs/velfs.exe;
# FILEWINDOW_SIZES (default "25000 50000 100000") the folder sizes;
# TREE_SIZES (default "10000 20000") the directory counts of the trees;
# BROWSER_FILES (default 100000; empty skips it) the files of the
# browser's tree, 20 in each directory;
# MULTI_FILES (default 100000; empty skips it) the files of the
# multi-directory window's tree, 100 in each directory;
# KEEP_WORK=1 keeps the temporary folder. Not a test: nothing here fails
# the build.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VEL_BUILD:-$ROOT/build/x86_64}
RUNS=${BENCH_RUNS:-3}
SIZES=${FILEWINDOW_SIZES-25000 50000 100000}
TREE_SIZES=${TREE_SIZES-10000 20000}
BROWSER_FILES=${BROWSER_FILES-100000}
MULTI_FILES=${MULTI_FILES-100000}
BENCH_EXE="$BUILD/bench/filewindow/filewindow_bench.exe"
VELFS_EXE="$BUILD/tools/velfs/velfs.exe"

for exe in "$BENCH_EXE" "$VELFS_EXE"; do
    if [ ! -f "$exe" ]; then
        echo "no $exe: build the filewindow_bench and velfs targets of the x86_64 build first" >&2
        exit 1
    fi
done
# The windows need a display: the whole run goes on one virtual display.
if [ -z "${VEL_BENCH_ON_DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null 2>&1 || { echo "missing tool: xvfb-run" >&2; exit 1; }
    VEL_BENCH_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

. "$ROOT/bench/wine-prefix.sh"
for tool in python3 "$WINE64" "$WINESERVER"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing tool: $tool" >&2; exit 1; }
done

start_wine_prefix filewindow b
cp "$BENCH_EXE" "$VELFS_EXE" "$WORK/"
# The first program of a prefix starts Wine's own services: not timed.
"$WINE64" 'B:\velfs.exe' drives </dev/null >"$WORK/drives.txt" 2>&1

. "$ROOT/bench/timing.sh"

echo "== directory windows on folders of ${SIZES// /, } files (velfs ls: best of $RUNS)"
bench_args=()
for count in $SIZES; do
    folder="fw-$count"
    python3 "$ROOT/bench/filewindow/make_bench_files.py" "$WORK/$folder" "$count" 0 sortable || exit 1
    t=$(best_time "'$WINE64' 'B:\\velfs.exe' ls 'B:/$folder' </dev/null >'$WORK/ls.txt' 2>&1") || exit 1
    printf 'velfs ls %7d files: %s s wall, %s s user (%s lines)\n' "$count" "$t" "$(cat "$WORK/user")" \
        "$(wc -l <"$WORK/ls.txt" | tr -d ' ')"
    bench_args+=("B:\\$folder" "$t")
done
tree_args=()
for count in $TREE_SIZES; do
    tree="tree-$count"
    python3 - "$WORK/$tree" "$count" <<'EOF' || exit 1
import os, sys
tree, count = sys.argv[1], int(sys.argv[2])
# count directories: count / 100 at the top, 99 in each of them.
for top in range(count // 100):
    os.makedirs(os.path.join(tree, "D%04d" % top))
    for inner in range(99):
        os.mkdir(os.path.join(tree, "D%04d" % top, "E%02d" % inner))
EOF
    tree_args+=(--tree "B:\\$tree")
done
browser_args=()
if [ -n "$BROWSER_FILES" ]; then
    # 20 files in each directory.
    python3 "$ROOT/bench/filewindow/make_bench_files.py" "$WORK/browse" "$BROWSER_FILES" 20 browser || exit 1
    browser_args+=(--browser "B:\\browse")
fi
multi_args=()
if [ -n "$MULTI_FILES" ]; then
    # 100 files in each directory.
    python3 "$ROOT/bench/filewindow/make_bench_files.py" "$WORK/multi" "$MULTI_FILES" 100 sortable || exit 1
    multi_args+=(--multi "B:\\multi")
fi
echo
# Output to a file: a pipe on a Wine program's output stays open a while
# after the program ends.
"$WINE64" 'B:\filewindow_bench.exe' --runs "$RUNS" "${tree_args[@]}" "${browser_args[@]}" "${multi_args[@]}" "${bench_args[@]}" </dev/null >"$WORK/bench.txt" 2>&1
status=$?
cat "$WORK/bench.txt"
exit $status
