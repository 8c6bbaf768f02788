#!/bin/bash
# velfs under Wine against the host's own tools, on data made here in a
# temporary folder:
#
#   bash bench/velfs-bench.sh [open] [extract] [list] [zipadd]   (default: all)
#
# open     `velfs ls` of ZIP archives of 16,000, 32,000 and 64,000 members
#          (bench/make_scale_zip.py: empty files with an extra field and a
#          comment each, or directories); opening should grow linearly, so
#          the 64,000 archive should take about four times the 16,000 one.
# extract  `velfs --yes x` against `unzip -o` on one ZIP of six text members
#          (about 78 MB unpacked, made by zip -6); target: at most 1.3 times
#          unzip's wall time. Both replace the files of the previous run.
# list     `velfs ls` against `ls -l` of a folder of 100,000 empty files.
# zipadd   `velfs a` of a folder of 1,000 and of 10,000 small files into a
#          new ZIP archive, beyond the time of a run on an empty folder;
#          adding should grow linearly, so the 10,000 files should cost
#          about ten times the 1,000.
#
# VEL_BUILD (default build/x86_64 of this checkout) holds velfs.exe;
# BENCH_RUNS (default 3) runs per command, the best wall time counts;
# KEEP_WORK=1 keeps the temporary folder. The Wine prefix is made fresh in
# that folder and its wineserver is kept running (`wineserver -p`) so that
# no run pays for the server's start; every output goes to a file, since a
# pipe on a Wine program's output stays open a while after the program ends.
# Not a test: nothing here fails the build.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VEL_BUILD:-$ROOT/build/x86_64}
RUNS=${BENCH_RUNS:-3}
VELFS_EXE="$BUILD/tools/velfs/velfs.exe"
. "$ROOT/bench/wine-prefix.sh"

PARTS="$*"
[ -n "$PARTS" ] || PARTS="open extract list zipadd"
for part in $PARTS; do
    case "$part" in
        open | extract | list | zipadd) ;;
        *) echo "unknown part: $part (open, extract, list, zipadd)" >&2; exit 2 ;;
    esac
done
if [ ! -f "$VELFS_EXE" ]; then
    echo "no $VELFS_EXE: build the velfs target of the x86_64 build first" >&2
    exit 1
fi
for tool in python3 zip unzip "$WINE64" "$WINESERVER"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing tool: $tool" >&2; exit 1; }
done

start_wine_prefix velfs b
cp "$VELFS_EXE" "$WORK/velfs.exe"
printf '#!/bin/sh\nexec %s "B:\\\\velfs.exe" "$@" </dev/null\n' "$WINE64" >"$WORK/velfs"
chmod +x "$WORK/velfs"
VELFS="$WORK/velfs"
# The first program of a prefix starts Wine's own services: not timed.
"$VELFS" drives >"$WORK/drives.txt" 2>&1

. "$ROOT/bench/timing.sh"

lines() { wc -l <"$1" | tr -d ' '; }

bench_open() {
    echo
    echo "== opening large ZIP archives: velfs ls ARCHIVE: (best of $RUNS)"
    local kind count t u first first_user
    for kind in files dirs; do
        first=""
        for count in 16000 32000 64000; do
            python3 "$ROOT/bench/make_scale_zip.py" "$kind" "$count" "$WORK/$kind-$count.zip" || return 1
            t=$(best_time "'$VELFS' ls 'B:/$kind-$count.zip:' >'$WORK/open.txt' 2>&1") || return 1
            u=$(cat "$WORK/user")
            [ -n "$first" ] || { first=$t; first_user=$u; }
            printf '%-6s %6d members %7s s wall %6s s user; against 16,000: wall %6s, user %6s (%s lines)\n' \
                "$kind" "$count" "$t" "$u" "$(ratio "$t" "$first")" "$(ratio "$u" "$first_user")" \
                "$(lines "$WORK/open.txt")"
            rm -f "$WORK/$kind-$count.zip"
        done
    done
}

# Up to $1 bytes of the text files that find lists below the other
# arguments, in a fixed order.
collect_text() {
    local limit=$1
    shift
    find "$@" -type f -size +0 \( -name '*.h' -o -name '*.c' -o -name '*.txt' -o -name '*.html' -o -name '*.py' \
        -o -name '*.pl' -o -name '*.pm' -o -name '*.xml' -o -name '*.css' -o -name '*.js' -o -name '*.tcl' \
        -o -name copyright -o -name '*.json' -o -name '*.sh' -o -name '*.rst' -o -name '*.md' \) -print0 \
        2>/dev/null | sort -z | xargs -0 cat 2>/dev/null | head -c "$limit" 2>/dev/null
}

bench_extract() {
    echo
    echo "== extraction: velfs --yes x against unzip -o (in turns, best of $RUNS each)"
    local parts="$WORK/parts" n=0 source have
    mkdir -p "$parts"
    # Six members of 13 MB, each from other sources, so that no two are
    # alike: 8.5 MB of text files, then 4.5 MB of compressed files in base64,
    # which packs less well, so that the archive is about 30 MB.
    for source in /usr/include /usr/share/perl /usr/lib/python3 /usr/share/doc /usr/share/X11 /usr/share; do
        n=$((n + 1))
        collect_text 8500000 "$source" >"$parts/part$n.txt"
        have=$(stat -c %s "$parts/part$n.txt")
        [ "$have" -ge 8500000 ] || collect_text $((8500000 - have)) /usr >>"$parts/part$n.txt"
        find /usr/share -name '*.gz' -size +0 -print0 2>/dev/null | sort -z | xargs -0 cat 2>/dev/null |
            tail -c +$((n * 3500000)) | head -c 3400000 | base64 | head -c 4500000 >>"$parts/part$n.txt"
    done
    (cd "$parts" && zip -q -6 "$WORK/x.zip" part1.txt part2.txt part3.txt part4.txt part5.txt part6.txt) || return 1
    rm -rf "$parts"
    echo "archive: $(stat -c %s "$WORK/x.zip") bytes, $(unzip -l "$WORK/x.zip" | tail -1 | awk '{print $1}') bytes unpacked"
    mkdir -p "$WORK/out-velfs" "$WORK/out-unzip"
    local velfs_command="'$VELFS' --yes x 'B:/x.zip' 'B:/out-velfs' >'$WORK/x.txt' 2>&1"
    local unzip_command="unzip -q -o '$WORK/x.zip' -d '$WORK/out-unzip' >'$WORK/unzip.txt' 2>&1"
    # One run each first, so that both replace existing files when timed.
    bash -c "$velfs_command" && bash -c "$unzip_command" || { echo "extraction failed" >&2; return 1; }
    local times t_velfs u_velfs t_unzip u_unzip
    times=$(best_time_pair "$velfs_command" "$unzip_command") || return 1
    read -r t_velfs u_velfs t_unzip u_unzip <<<"$times"
    printf '%-22s %8s s wall %8s s user\n' "velfs x" "$t_velfs" "$u_velfs" "unzip -o" "$t_unzip" "$u_unzip"
    if diff -r "$WORK/out-velfs" "$WORK/out-unzip" >/dev/null; then
        echo "velfs and unzip wrote the same files: ok"
    else
        echo "velfs and unzip wrote different files: FAULT"
    fi
    echo "velfs / unzip: wall $(ratio "$t_velfs" "$t_unzip") (target at most 1.30), user $(ratio "$u_velfs" "$u_unzip")"
    rm -rf "$WORK/out-velfs" "$WORK/out-unzip" "$WORK/x.zip"
}

bench_list() {
    echo
    echo "== listing a folder of 100,000 files: velfs ls against ls -l (in turns, best of $RUNS each)"
    mkdir -p "$WORK/many"
    python3 -c '
import os, sys
folder = sys.argv[1]
for number in range(100000):
    open(os.path.join(folder, "file%06d.txt" % number), "wb").close()
' "$WORK/many" || return 1
    local times t_velfs u_velfs t_ls u_ls
    times=$(best_time_pair "'$VELFS' ls 'B:/many' >'$WORK/ls-velfs.txt' 2>&1" \
        "ls -l '$WORK/many' >'$WORK/ls-host.txt' 2>&1") || return 1
    read -r t_velfs u_velfs t_ls u_ls <<<"$times"
    printf '%-22s %8s s wall %8s s user %8s lines\n' "velfs ls" "$t_velfs" "$u_velfs" "$(lines "$WORK/ls-velfs.txt")" \
        "ls -l" "$t_ls" "$u_ls" "$(lines "$WORK/ls-host.txt")"
    echo "velfs / ls -l: wall $(ratio "$t_velfs" "$t_ls")"
    rm -rf "$WORK/many"
}

bench_zipadd() {
    echo
    echo "== adding files to a new ZIP archive: velfs a ARCHIVE FOLDER (best of $RUNS)"
    local count t u t0="" u0="" first="" first_user=""
    # An empty folder first: what every run pays before its first file
    # (Wine, the layer's start and end, the new archive) is taken off the
    # ratios, which then compare the cost of the files themselves.
    for count in 0 1000 10000; do
        mkdir -p "$WORK/add-$count"
        python3 -c '
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for number in range(count):
    with open(os.path.join(folder, "f%05d.txt" % number), "w") as f:
        f.write("member %d of a folder added to a ZIP archive\n" % number)
' "$WORK/add-$count" "$count" || return 1
        t=$(best_time "rm -f '$WORK/add-$count.zip'; '$VELFS' a 'B:/add-$count.zip' 'B:/add-$count' >'$WORK/add.txt' 2>&1") ||
            return 1
        u=$(cat "$WORK/user")
        if [ -z "$t0" ]; then
            t0=$t
            u0=$u
            printf '%6d files %8s s wall %8s s user (the cost of a run without files)\n' "$count" "$t" "$u"
        else
            t=$(awk -v a="$t" -v b="$t0" 'BEGIN { printf "%.3f", a - b }')
            u=$(awk -v a="$u" -v b="$u0" 'BEGIN { printf "%.3f", a - b }')
            [ -n "$first" ] || { first=$t; first_user=$u; }
            printf '%6d files %8s s wall %8s s user beyond that; against 1,000: wall %7s, user %7s (%s members)\n' \
                "$count" "$t" "$u" "$(ratio "$t" "$first")" "$(ratio "$u" "$first_user")" \
                "$(unzip -Z1 "$WORK/add-$count.zip" | wc -l | tr -d ' ')"
        fi
        rm -rf "$WORK/add-$count" "$WORK/add-$count.zip"
    done
    echo "target: the 10,000 files cost about ten times the 1,000"
}

status=0
for part in $PARTS; do
    "bench_$part" || status=1
done
exit $status
