#!/bin/bash
# The ZIP self-extractor against unzip: a self-extracting program of about
# 100 MB of unpacked members, run under Wine through windrive (target
# dialog answered, extraction into a fresh folder), against `unzip -o` of
# the same archive. Prints the best wall times and their ratio.
#
#   bash bench/sfx-bench.sh        (VEL_BUILD: the x86_64 build, default build/x86_64; RUNS: 3)
#
# Not a test: nothing here fails the build.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${VEL_BUILD:-$ROOT/build/x86_64}" && pwd)
RUNS=${RUNS:-3}
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
STUB="$BUILD/sfx/sfxzip.exe"
WINDRIVE="$BUILD/tests/windrive.exe"
for file in "$STUB" "$WINDRIVE"; do
    [ -f "$file" ] || { echo "no $file: build the sfxzip and windrive targets first" >&2; exit 1; }
done
for tool in python3 zip unzip Xvfb "$WINE64" "$WINESERVER"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing tool: $tool" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/velwin-sfx-bench.XXXXXX")
export WINEPREFIX="$WORK/prefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
XVFB_PID=""
cleanup() {
    "$WINESERVER" -k 2>/dev/null
    [ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null
    if [ "${KEEP_WORK:-0}" != 1 ]; then rm -rf "$WORK"; else echo "kept $WORK"; fi
}
trap cleanup EXIT

exec 9>"$WORK/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.2; done
export DISPLAY=":$(head -1 "$WORK/display")"

mkdir -p "$WINEPREFIX"
"$WINE64" wineboot -i >/dev/null 2>&1
"$WINESERVER" -w
rm -f "$WINEPREFIX/dosdevices/z:"
ln -sfn "$WORK" "$WINEPREFIX/dosdevices/b:"
# Without a window manager, managed windows make Wine wait for events that
# never come (seconds a run); the test prefix is set up the same way.
"$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
"$WINESERVER" -w
cp "$WINDRIVE" "$WORK/windrive.exe"
"$WINESERVER" -p

# Ten members of 10 MB: text of the system's documentation and headers,
# each from another offset so that no two are alike.
mkdir -p "$WORK/parts"
find /usr/include /usr/share/doc /usr/share/perl /usr/lib/python3 -type f -size +0 -print0 2>/dev/null | sort -z |
    xargs -0 cat 2>/dev/null | head -c 120000000 >"$WORK/all.txt"
for n in $(seq 10); do
    tail -c +$((n * 1000000)) "$WORK/all.txt" | head -c 10000000 >"$WORK/parts/part$n.txt"
done
rm -f "$WORK/all.txt"
(cd "$WORK/parts" && zip -q -6 "$WORK/x.zip" part*.txt) || exit 1
rm -rf "$WORK/parts"
cat "$STUB" "$WORK/x.zip" >"$WORK/x.exe" && zip -qA "$WORK/x.exe" || exit 1
echo "archive: $(stat -c %s "$WORK/x.exe") bytes, $(unzip -l "$WORK/x.exe" | tail -1 | awk '{print $1}') bytes unpacked"
printf 'wait Velmora - Self-Extracting ZIP Archive\r\nset 1001 B:\\out-sfx\r\npress 1002\r\n' >"$WORK/script.txt"

. "$ROOT/bench/timing.sh"
sfx_command="rm -rf '$WORK/out-sfx' && '$WINE64' 'B:\\windrive.exe' 'B:\\script.txt' 'B:\\log.txt' 'B:\\x.exe' >/dev/null 2>&1"
unzip_command="rm -rf '$WORK/out-unzip' && unzip -q -o '$WORK/x.exe' -d '$WORK/out-unzip' >/dev/null 2>&1"
# The first program of a prefix starts Wine's own services: not timed.
bash -c "$sfx_command" && bash -c "$unzip_command" || { echo "extraction failed" >&2; cat "$WORK/log.txt"; exit 1; }
times=$(best_time_pair "$sfx_command" "$unzip_command") || exit 1
read -r t_sfx u_sfx t_unzip u_unzip <<<"$times"
printf '%-22s %8s s wall %8s s user\n' "sfxzip under Wine" "$t_sfx" "$u_sfx" "unzip -o" "$t_unzip" "$u_unzip"
if diff -r "$WORK/out-sfx" "$WORK/out-unzip" >/dev/null; then
    echo "the self-extractor and unzip wrote the same files: ok"
else
    echo "the self-extractor and unzip wrote different files: FAULT"
fi
echo "sfxzip / unzip: wall $(ratio "$t_sfx" "$t_unzip")"
