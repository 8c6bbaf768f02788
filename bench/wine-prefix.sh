# Sourced by the benchmarks that time programs under Wine.
#
# start_wine_prefix NAME LETTER makes the temporary folder WORK
# (velwin-NAME-bench.XXXXXX) with a fresh Wine prefix in it that sees WORK
# as drive LETTER and nothing of the host else, and keeps its wineserver
# running (`wineserver -p`), so that no run pays for the server's start. At
# exit the server ends and WORK goes (KEEP_WORK=1 keeps it).
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

stop_wine_prefix() {
    "$WINESERVER" -k 2>/dev/null
    if [ "${KEEP_WORK:-0}" != 1 ]; then rm -rf "$WORK"; else echo "kept $WORK"; fi
}

start_wine_prefix() {
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/velwin-$1-bench.XXXXXX")
    export WINEPREFIX="$WORK/prefix"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
    trap stop_wine_prefix EXIT
    mkdir -p "$WINEPREFIX"
    "$WINE64" wineboot -i >/dev/null 2>&1
    "$WINESERVER" -w
    rm -f "$WINEPREFIX/dosdevices/z:"
    ln -sfn "$WORK" "$WINEPREFIX/dosdevices/$2:"
    "$WINESERVER" -p
}
