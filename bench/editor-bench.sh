#!/bin/bash
# The text editor's whole-document steps on texts of 12.5, 25 and 50 MB
# under Wine, beside the host's tools on the same text:
#
#   bash bench/editor-bench.sh
#
# Each text has short numbered lines (the 50 MB one over 2,097,152 lines),
# 100,000 of them holding "cat" and one near the end "NEEDLE". editor_bench.exe
# loads it into a document (beside `wc -l`), finds NEEDLE from the start
# (beside `grep -c`), replaces every "cat" by "dog" without questions
# (beside `sed`), saves the document under another name (beside `cp`) and
# undoes every replacement; it prints its peak resident memory. The saved
# text must equal sed's output. Then the growth of each step per doubling
# of the text (goal: at most about 2.2).
#
# VEL_BUILD (default build/x86_64 of this checkout) holds
# bench/editor/editor_bench.exe; EDITOR_SIZES (default "12.5 25 50") the
# sizes in MB; KEEP_WORK=1 keeps the temporary folder. Not a test: nothing
# here fails the build.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VEL_BUILD:-$ROOT/build/x86_64}
RUNS=${BENCH_RUNS:-1}
SIZES=${EDITOR_SIZES-12.5 25 50}
BENCH_EXE="$BUILD/bench/editor/editor_bench.exe"
if [ ! -f "$BENCH_EXE" ]; then
    echo "no $BENCH_EXE: build the editor_bench target of the x86_64 build first" >&2
    exit 1
fi
. "$ROOT/bench/wine-prefix.sh"
for tool in python3 wc grep sed cp cmp "$WINE64" "$WINESERVER"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing tool: $tool" >&2; exit 1; }
done
start_wine_prefix editor e
cp "$BENCH_EXE" "$WORK/"
. "$ROOT/bench/timing.sh"

echo "== editor steps on texts of ${SIZES// /, } MB (host tools: best of $RUNS)"
declare -A seconds
for size in $SIZES; do
    text="text-$size.txt"
    python3 - "$WORK/$text" "$size" <<'PY' || exit 1
import sys
path, megabytes = sys.argv[1], float(sys.argv[2])
# 20 bytes a line: the 50 MB text has 2,621,440 lines.
lines = int(megabytes * 1048576) // 20
step = max(1, lines // 100000)
with open(path, "w", newline="\r\n") as out:
    for n in range(lines):
        if n == lines - 10:
            out.write("%09d NEEDLE x\n" % n)
        elif n % step == 0 and n // step < 100000:
            out.write("%09d cat  xx\n" % n)
        else:
            out.write("%09d abcdefgh\n" % n)
PY
    echo "-- $size MB, $(wc -l <"$WORK/$text" | tr -d ' ') lines"
    # The first program of the prefix starts Wine's own services: not timed.
    [ "$size" = "$(echo "$SIZES" | awk '{print $1}')" ] && "$WINE64" 'E:\editor_bench.exe' >/dev/null 2>&1
    "$WINE64" 'E:\editor_bench.exe' "E:\\$text" NEEDLE cat dog "E:\\saved-$size.txt" </dev/null \
        >"$WORK/bench.txt" 2>&1
    cat "$WORK/bench.txt"
    for step in load find replace-all save undo-all; do
        seconds[$step,$size]=$(awk -v s="$step" '$1 == s { print $2 }' "$WORK/bench.txt")
    done
    t=$(best_time "wc -l '$WORK/$text' >/dev/null") && echo "  wc -l    $t"
    t=$(best_time "grep -c NEEDLE '$WORK/$text' >/dev/null") && echo "  grep -c  $t"
    t=$(best_time "sed 's/cat/dog/g' '$WORK/$text' >'$WORK/sed.txt'") && echo "  sed      $t"
    t=$(best_time "cp '$WORK/$text' '$WORK/copy.txt'") && echo "  cp       $t"
    if cmp -s "$WORK/sed.txt" "$WORK/saved-$size.txt"; then echo "  saved text equals sed's"; else
        echo "  saved text DIFFERS from sed's"; fi
    rm -f "$WORK/$text" "$WORK/sed.txt" "$WORK/copy.txt" "$WORK/saved-$size.txt"
done
echo "== growth per doubling (goal: at most about 2.2)"
previous=""
for size in $SIZES; do
    if [ -n "$previous" ]; then
        line="$previous -> $size MB:"
        for step in load find replace-all save undo-all; do
            line="$line $step $(ratio "${seconds[$step,$size]:-0}" "${seconds[$step,$previous]:-0}")"
        done
        echo "$line"
    fi
    previous=$size
done
