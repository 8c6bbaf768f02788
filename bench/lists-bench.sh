#!/bin/bash
# The list benchmark under Wine on a virtual display (xvfb-run):
#
#   bash bench/lists-bench.sh
#
# widest   deletes 50,000 of 100,000 items that share the widest width; the
#          list counts its widest items, so this stays linear. For scale the
#          same deletions with the count unknown (each walking every item)
#          on 10,000 of 20,000 items.
#
# VEL_BUILD (default build/x86_64 of this checkout) holds widest_bench.exe.
# Not a test: nothing here fails the build.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VEL_BUILD:-$ROOT/build/x86_64}
EXE="$BUILD/bench/lists/widest_bench.exe"
if [ ! -f "$EXE" ]; then
    echo "no $EXE: build the widest_bench target of the x86_64 build first" >&2
    exit 1
fi
command -v xvfb-run >/dev/null 2>&1 || { echo "missing tool: xvfb-run" >&2; exit 1; }
OUT=$(mktemp "${TMPDIR:-/tmp}/velwin-lists-bench.XXXXXX")
xvfb-run -a "$ROOT/scripts/wine-run" "$BUILD" "$EXE" >"$OUT" 2>&1
status=$?
cat "$OUT"
rm -f "$OUT"
exit $status
