#!/bin/bash
# The file operations' engines headless under Wine against the host's tools:
#
#   copy     one 2 GB file, and a tree of 20,000 files of 4 KB (200 folders),
#            with copy_probe against cp and cp -r
#   compare  two equal 1 GB files, and two whose last byte differs, with
#            compare_probe against cmp (the offset found is checked against
#            cmp's byte - 1)
#   delete   the tree of 20,000 files with delete_probe against rm -r
#
#   bash bench/ops-bench.sh
#
# Goal: the copies at least 0.9 of cp's throughput (printed as "share of
# cp"). The probes are the host checks' programs from tests/operations of
# the x86_64 build in VEL_BUILD (default build/x86_64). The Wine prefix is
# made fresh in a temporary folder (KEEP_WORK=1 keeps it) and its
# wineserver is kept running (`wineserver -p`); the probes' output goes to
# files, never to a pipe. Every timed run writes into a folder that does
# not exist yet or deletes a fresh copy of the tree (made untimed). The
# commands run in turns, RUNS times (default 2), the best wall time counts.
# The big files need about 4 GB in TMPDIR. Not a test: nothing here fails
# the build.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VEL_BUILD:-$ROOT/build/x86_64}
RUNS=${RUNS:-2}
PROBES="$BUILD/tests/operations"
. "$ROOT/bench/wine-prefix.sh"
. "$ROOT/bench/timing.sh"

for probe in copy_probe compare_probe delete_probe; do
    if [ ! -f "$PROBES/$probe.exe" ]; then
        echo "no $PROBES/$probe.exe: build the $probe target of the x86_64 build first" >&2
        exit 1
    fi
done
for tool in python3 cp cmp rm head truncate "$WINE64" "$WINESERVER"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing tool: $tool" >&2; exit 1; }
done

# W: is a fixed disk for Wine and the probes.
start_wine_prefix ops w
for probe in copy_probe compare_probe delete_probe; do cp "$PROBES/$probe.exe" "$WORK/"; done
cd "$WORK" || exit 1
# The first program of a prefix starts Wine's own services: not timed.
"$WINE64" 'W:\compare_probe.exe' >/dev/null 2>&1

COPY="'$WINE64' 'W:\\copy_probe.exe'"
COMPARE="'$WINE64' 'W:\\compare_probe.exe'"
DELETE="'$WINE64' 'W:\\delete_probe.exe'"
mb_per_s() { awk -v b="$1" -v t="$2" 'BEGIN { if (t > 0) printf "%.1f", b / 1e6 / t; else print "-" }'; }
per_s() { awk -v n="$1" -v t="$2" 'BEGIN { if (t > 0) printf "%.0f", n / t; else print "-" }'; }
report() {  # label, our seconds, peer seconds, amount, unit (MB or files)
    if [ "$5" = MB ]; then
        printf '%-24s ours %8.3f s %8s MB/s   peer %8.3f s %8s MB/s   share of peer %s\n' "$1" "$2" \
            "$(mb_per_s "$4" "$2")" "$3" "$(mb_per_s "$4" "$3")" "$(ratio "$3" "$2")"
    else
        printf '%-24s ours %8.3f s %8s files/s peer %8.3f s %8s files/s share of peer %s\n' "$1" "$2" \
            "$(per_s "$4" "$2")" "$3" "$(per_s "$4" "$3")" "$(ratio "$3" "$2")"
    fi
}

echo "== copy"
mkdir -p big && head -c 2000000000 /dev/urandom >big/big.bin || exit 1
python3 - <<'PY' || exit 1
import os
for d in range(200):
    folder = os.path.join("tree", "d%03d" % d)
    os.makedirs(folder)
    for f in range(100):
        with open(os.path.join(folder, "f%03d.bin" % f), "wb") as out:
            out.write(os.urandom(4096))
PY
sync
copy_pair() {  # label, source folder, amount, unit
    local times
    times=$(best_time_pair \
        "rm -rf out-ours && mkdir out-ours && $COPY 'W:\\$2' 'W:\\out-ours' >copy.txt 2>&1 && grep -q '^done' copy.txt" \
        "rm -rf out-peer && mkdir out-peer && cp -r $2/. out-peer/") || return 1
    diff -rq "$2" out-ours >/dev/null || echo "$1: our copy differs from its source" >&2
    report "$1" "$(echo "$times" | cut -d' ' -f1)" "$(echo "$times" | cut -d' ' -f3)" "$3" "$4"
    rm -rf out-ours out-peer
}
copy_pair "copy one 2 GB file" big 2000000000 MB
rm -rf big
copy_pair "copy 20,000 x 4 KB" tree 20000 files

echo "== compare"
head -c 1000000000 /dev/urandom >one.bin && cp one.bin same.bin && cp one.bin last.bin || exit 1
python3 - <<'PY' || exit 1
with open("last.bin", "r+b") as f:
    f.seek(-1, 2)
    last = f.read(1)[0]
    f.seek(-1, 2)
    f.write(bytes([last ^ 0xFF]))
PY
sync
compare_pair() {  # label, second file
    local times expected found
    times=$(best_time_pair "$COMPARE 'W:\\one.bin' 'W:\\$2' >compare.txt 2>&1" \
        "cmp one.bin $2 >cmp.txt 2>&1; [ \$? -le 1 ]") || return 1
    if [ -s cmp.txt ]; then
        expected=$(($(sed -n 's/.* byte \([0-9]*\),.*/\1/p' cmp.txt) - 1))
        found=$(sed -n 's/^result [^ ]* \([0-9]*\) .*/\1/p' compare.txt | head -n 1)
        [ "$found" = "$expected" ] || echo "$1: compare found offset $found, cmp's byte - 1 is $expected" >&2
    fi
    report "$1" "$(echo "$times" | cut -d' ' -f1)" "$(echo "$times" | cut -d' ' -f3)" 1000000000 MB
}
compare_pair "compare 1 GB, equal" same.bin
compare_pair "compare 1 GB, last byte" last.bin
rm -f one.bin same.bin last.bin

echo "== delete"
# Each run deletes a fresh copy of the tree, made untimed. The large-delete
# question (306) is answered yes; nothing goes to a bin (flags 0).
best_ours="" best_peer=""
keep_best() { awk -v t="$1" -v b="$2" 'BEGIN { print (b == "" || t < b) ? t : b }'; }
for _ in $(seq "$RUNS"); do
    rm -rf del-ours del-peer && cp -r tree del-ours && cp -r tree del-peer && sync || exit 1
    /usr/bin/time -f '%e' -o time.txt bash -c "$DELETE 0 306=1 'W:\\del-ours' >delete.txt 2>&1"
    [ -e del-ours ] && echo "delete: the probe left del-ours" >&2
    best_ours=$(keep_best "$(cat time.txt)" "$best_ours")
    /usr/bin/time -f '%e' -o time.txt rm -r del-peer
    best_peer=$(keep_best "$(cat time.txt)" "$best_peer")
done
report "delete 20,000 files" "$best_ours" "$best_peer" 20000 files
