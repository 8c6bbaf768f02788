#!/bin/bash
# Benchmark of our deflate and inflate against the system's gzip tools on
# one mixed corpus of about 100 MB (text, source code, binaries), built in a
# temporary folder from what the machine has in /usr.
#
#   bash bench/codec-bench.sh [BUILD-DIR]   (or: bash bench/run-bench.sh codec)
#
# BUILD-DIR (default /tmp/velwin-bench) gets a Release build of native/
# without sanitizers. Environment: BENCH_RUNS (default 3) runs per command,
# the best time counts; BENCH_MB (default 100) corpus size; KEEP_CORPUS=1
# keeps the temporary folder.
#
# Targets: our inflate at least as fast as `gzip -dc`; our deflate no larger
# than `gzip -6` and no slower; our -lh5- decoder at least as fast as
# `lhasa t`, our -lh5- encoder no larger than `jlha c` and no slower
# than `gzip -6`; our ARJ decoder at least as fast as `arj t`, our ARJ
# method-1 encoder and our RAR 1.5 compressor no larger than `arj a -m1` and
# no slower; our RAR decoder at least as fast as `unar`. Not a test:
# nothing here fails the build.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-/tmp/velwin-bench}
RUNS=${BENCH_RUNS:-3}
MB=${BENCH_MB:-100}

if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT/native" -B "$BUILD" -G Ninja -DVEL_SANITIZE=OFF -DVEL_FUZZ=OFF \
        -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null || exit 1
fi
ninja -C "$BUILD" codec_bench >/dev/null || exit 1
BENCH="$BUILD/codec_bench"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/velwin-bench.XXXXXX")
if [ "${KEEP_CORPUS:-0}" != 1 ]; then
    trap 'rm -rf "$WORK"' EXIT
fi

# Up to $2 bytes of the files that find lists, in a fixed order.
collect() {
    local limit=$1
    shift
    find "$@" -type f -size +0 -print0 2>/dev/null | sort -z | xargs -0 cat 2>/dev/null | head -c "$limit"
}

total=$((MB * 1000 * 1000))
third=$((total / 3))
{
    collect "$third" /usr/include -name '*.h'
    collect "$third" /usr/share \( -name '*.txt' -o -name '*.html' -o -name '*.py' -o -name '*.pl' \
        -o -name '*.pm' -o -name '*.xml' -o -name '*.css' -o -name '*.js' -o -name '*.tcl' \
        -o -name copyright -o -name '*.json' -o -name '*.sh' \)
    collect "$third" /usr/bin /usr/lib/x86_64-linux-gnu -name '*'
} >"$WORK/corpus"
# Top up with more binaries when the text sources were short.
have=$(stat -c %s "$WORK/corpus")
if [ "$have" -lt "$total" ]; then
    collect $((total - have)) /usr/lib >>"$WORK/corpus"
fi
SIZE=$(stat -c %s "$WORK/corpus")
echo "corpus: $SIZE bytes in $WORK/corpus"

. "$ROOT/bench/timing.sh"

C="$WORK/corpus"

# Whether a codec_bench decoding command ($1) gives the corpus back from archive $2.
gives_corpus_back() {
    if "$BENCH" "$1" "$2" "$WORK/back" 2>/dev/null && cmp -s "$WORK/back" "$C"; then
        echo "our $1 gives the corpus back from $(basename "$2"): ok"
    else
        echo "our $1 gives other bytes from $(basename "$2"): FAULT"
    fi
}
echo
echo "== compression (gzip wrapper, no name: 18 bytes around the deflate data)"
t_ours=$(best_time "'$BENCH' gzip '$C' '$WORK/ours.gz' 2>/dev/null") || exit 1
u_ours=$(cat "$WORK/user")
t_g6=$(best_time "gzip -6 -n -c '$C' >'$WORK/g6.gz'") || exit 1
u_g6=$(cat "$WORK/user")
t_g9=$(best_time "gzip -9 -n -c '$C' >'$WORK/g9.gz'") || exit 1
u_g9=$(cat "$WORK/user")
s_ours=$(stat -c %s "$WORK/ours.gz")
s_g6=$(stat -c %s "$WORK/g6.gz")
s_g9=$(stat -c %s "$WORK/g9.gz")
printf '%-22s %9s s wall %9s s user %12s bytes\n' "our deflate" "$t_ours" "$u_ours" "$s_ours" \
    "gzip -6" "$t_g6" "$u_g6" "$s_g6" "gzip -9" "$t_g9" "$u_g9" "$s_g9"
echo "our output: sha256 $(sha256sum <"$WORK/ours.gz" | cut -d' ' -f1)"
if gzip -dc "$WORK/ours.gz" | cmp -s - "$C"; then echo "gzip -dc reads our output back: ok"; else echo "gzip -dc gives other bytes from our output: FAULT"; fi
echo "ours / gzip -6: time $(ratio "$t_ours" "$t_g6") (user $(ratio "$u_ours" "$u_g6")), size $(ratio "$s_ours" "$s_g6")"
echo "ours / gzip -9: time $(ratio "$t_ours" "$t_g9") (user $(ratio "$u_ours" "$u_g9")), size $(ratio "$s_ours" "$s_g9")"

echo
echo "== decompression of gzip -6's file"
t_inf=$(best_time "'$BENCH' gunzip '$WORK/g6.gz' /dev/null 2>/dev/null") || exit 1
t_gd=$(best_time "gzip -dc '$WORK/g6.gz' >/dev/null") || exit 1
if command -v libdeflate-gunzip >/dev/null 2>&1; then
    t_ld=$(best_time "libdeflate-gunzip -c '$WORK/g6.gz' >/dev/null") || exit 1
else
    t_ld=""
fi
printf '%-22s %9s s\n' "our inflate" "$t_inf" "gzip -dc" "$t_gd"
[ -n "$t_ld" ] && printf '%-22s %9s s\n' "libdeflate-gunzip" "$t_ld"
if "$BENCH" gunzip "$WORK/g6.gz" "$WORK/back" 2>/dev/null && cmp -s "$WORK/back" "$C"; then
    echo "our inflate gives the corpus back: ok"
else
    echo "our inflate gives other bytes: FAULT"
fi
echo "ours / gzip -dc: time $(ratio "$t_inf" "$t_gd")"
[ -n "$t_ld" ] && echo "ours / libdeflate-gunzip: time $(ratio "$t_inf" "$t_ld")"
t_inf9=$(best_time "'$BENCH' gunzip '$WORK/ours.gz' /dev/null 2>/dev/null") || exit 1
t_gd9=$(best_time "gzip -dc '$WORK/ours.gz' >/dev/null") || exit 1
echo "on our own output: our inflate $t_inf9 s, gzip -dc $t_gd9 s (ratio $(ratio "$t_inf9" "$t_gd9"))"

echo
echo "== LHA -lh5- (one member holding the corpus)"
t_lzh=$(best_time "'$BENCH' lzh '$C' '$WORK/ours.lzh' 2>/dev/null") || exit 1
u_lzh=$(cat "$WORK/user")
s_lzh=$(stat -c %s "$WORK/ours.lzh")
printf '%-22s %9s s wall %9s s user %12s bytes\n' "our -lh5-" "$t_lzh" "$u_lzh" "$s_lzh" \
    "gzip -6" "$t_g6" "$u_g6" "$s_g6"
if command -v jlha >/dev/null 2>&1; then
    # jlha names the member after the file given, so it runs beside it.
    t_jlha=$(best_time "cd '$WORK' && rm -f jlha.lzh && jlha c jlha.lzh corpus >/dev/null") || exit 1
    s_jlha=$(stat -c %s "$WORK/jlha.lzh")
    printf '%-22s %9s s wall %21s bytes\n' "jlha c" "$t_jlha" "$s_jlha"
    echo "ours / jlha c: size $(ratio "$s_lzh" "$s_jlha"), time $(ratio "$t_lzh" "$t_jlha")"
else
    s_jlha=""
    echo "jlha is not installed (Debian package jlha-utils): no size comparison"
fi
echo "ours / gzip -6: time $(ratio "$t_lzh" "$t_g6") (user $(ratio "$u_lzh" "$u_g6")), size $(ratio "$s_lzh" "$s_g6")"
if lhasa t "$WORK/ours.lzh" >/dev/null 2>&1; then echo "lhasa t passes our archive: ok"; else echo "lhasa t fails our archive: FAULT"; fi
t_unlzh=$(best_time "'$BENCH' unlzh '$WORK/ours.lzh' /dev/null 2>/dev/null") || exit 1
t_lhat=$(best_time "lhasa t '$WORK/ours.lzh' >/dev/null") || exit 1
printf '%-22s %9s s\n' "our -lh5- decoder" "$t_unlzh" "lhasa t" "$t_lhat"
gives_corpus_back unlzh "$WORK/ours.lzh"
echo "ours / lhasa t: time $(ratio "$t_unlzh" "$t_lhat")"
if [ -n "$s_jlha" ]; then
    t_unj=$(best_time "'$BENCH' unlzh '$WORK/jlha.lzh' /dev/null 2>/dev/null") || exit 1
    t_lhaj=$(best_time "lhasa t '$WORK/jlha.lzh' >/dev/null") || exit 1
    echo "on jlha's archive: our decoder $t_unj s, lhasa t $t_lhaj s (ratio $(ratio "$t_unj" "$t_lhaj"))"
fi

echo
echo "== ARJ method 1 (one member holding the corpus)"
t_arj=$(best_time "'$BENCH' arj '$C' '$WORK/ours.arj' 2>/dev/null") || exit 1
u_arj=$(cat "$WORK/user")
s_arj=$(stat -c %s "$WORK/ours.arj")
# arj names the member after the file given, so it runs beside it.
t_arjm1=$(best_time "cd '$WORK' && rm -f arjm1.arj && arj a -m1 -y arjm1.arj corpus >/dev/null") || exit 1
u_arjm1=$(cat "$WORK/user")
s_arjm1=$(stat -c %s "$WORK/arjm1.arj")
printf '%-22s %9s s wall %9s s user %12s bytes\n' "our ARJ method 1" "$t_arj" "$u_arj" "$s_arj" \
    "arj a -m1" "$t_arjm1" "$u_arjm1" "$s_arjm1" "gzip -6" "$t_g6" "$u_g6" "$s_g6"
echo "ours / arj a -m1: size $(ratio "$s_arj" "$s_arjm1"), time $(ratio "$t_arj" "$t_arjm1") (user $(ratio "$u_arj" "$u_arjm1"))"
echo "ours / gzip -6: size $(ratio "$s_arj" "$s_g6"), time $(ratio "$t_arj" "$t_g6")"
if (cd "$WORK" && arj t -y ours.arj >/dev/null 2>&1); then echo "arj t passes our archive: ok"; else echo "arj t fails our archive: FAULT"; fi
t_unarj=$(best_time "'$BENCH' unarj '$WORK/arjm1.arj' /dev/null 2>/dev/null") || exit 1
t_arjt=$(best_time "cd '$WORK' && arj t -y arjm1.arj >/dev/null") || exit 1
printf '%-22s %9s s\n' "our ARJ decoder" "$t_unarj" "arj t" "$t_arjt"
gives_corpus_back unarj "$WORK/arjm1.arj"
echo "ours / arj t (arj's archive): time $(ratio "$t_unarj" "$t_arjt")"
t_unours=$(best_time "'$BENCH' unarj '$WORK/ours.arj' /dev/null 2>/dev/null") || exit 1
t_arjto=$(best_time "cd '$WORK' && arj t -y ours.arj >/dev/null") || exit 1
echo "on our own archive: our decoder $t_unours s, arj t $t_arjto s (ratio $(ratio "$t_unours" "$t_arjto"))"
echo
echo "== RAR 1.5 (one member holding the corpus)"
t_rar=$(best_time "'$BENCH' rar '$C' '$WORK/ours.rar' 2>/dev/null") || exit 1
u_rar=$(cat "$WORK/user")
s_rar=$(stat -c %s "$WORK/ours.rar")
printf '%-22s %9s s wall %9s s user %12s bytes\n' "our RAR 1.5" "$t_rar" "$u_rar" "$s_rar" \
    "gzip -6" "$t_g6" "$u_g6" "$s_g6"
# arj a -m1 was timed on the same corpus in the ARJ part above.
echo "ours / arj a -m1: size $(ratio "$s_rar" "$s_arjm1"), time $(ratio "$t_rar" "$t_arjm1") (user $(ratio "$u_rar" "$u_arjm1"))"
echo "ours / gzip -6: time $(ratio "$t_rar" "$t_g6") (user $(ratio "$u_rar" "$u_g6")), size $(ratio "$s_rar" "$s_g6")"
if command -v unar >/dev/null 2>&1; then
    rm -rf "$WORK/unar"
    if unar -q -o "$WORK/unar" "$WORK/ours.rar" >/dev/null 2>&1 && cmp -s "$WORK/unar/corpus" "$C"; then
        echo "unar gives the corpus back from our archive: ok"
    else
        echo "unar gives other bytes from our archive: FAULT"
    fi
    t_unrar=$(best_time "'$BENCH' unrar '$WORK/ours.rar' /dev/null 2>/dev/null") || exit 1
    t_unar=$(best_time "rm -rf '$WORK/unar' && unar -q -o '$WORK/unar' '$WORK/ours.rar' >/dev/null") || exit 1
    printf '%-22s %9s s\n' "our RAR decoder" "$t_unrar" "unar" "$t_unar"
    echo "ours / unar: time $(ratio "$t_unrar" "$t_unar")"
    rm -rf "$WORK/unar"
else
    echo "unar is not installed: no decode comparison"
fi
if "$BENCH" unrar "$WORK/ours.rar" "$WORK/back" 2>/dev/null && cmp -s "$WORK/back" "$C"; then
    echo "our RAR decoder gives the corpus back: ok"
else
    echo "our RAR decoder gives other bytes: FAULT"
fi
exit 0
