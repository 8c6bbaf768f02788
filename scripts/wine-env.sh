# Sourced by the scripts that run Velwin's programs under Wine: one fixed
# environment, so that every run sees the same code pages, time zone and drives.
# Expects VEL_BUILD_DIR (the x86_64 build folder).

WINE64=/usr/lib/wine/wine64
export WINEPREFIX="${WINEPREFIX:-$VEL_BUILD_DIR/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
# C.UTF-8 gives Wine the ANSI code page 1252 and the OEM code page 437.
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
# A zone with daylight saving time, so that local/UTC mistakes show.
export TZ=Europe/Berlin

# The drive letter under which the build folder is visible inside Wine.
VEL_BUILD_DRIVE=w

# The archives made by other programs (the shared fixtures), visible as drive
# V: for reading: VEL_FIXTURES, else the shared folder beside the checkout,
# else the machine's shared folder.
VEL_FIXTURES_DRIVE=v
if [ -z "${VEL_FIXTURES:-}" ]; then
    vel_root=$(cd "$(dirname "$0")/.." 2>/dev/null && pwd)
    if [ -f "$vel_root/../shared/fixtures/MANIFEST.tsv" ]; then
        VEL_FIXTURES=$(cd "$vel_root/../shared/fixtures" && pwd)
    else
        VEL_FIXTURES=/work/shared/fixtures
    fi
fi
export VEL_FIXTURES

# Prints the Windows path of a host path inside the build folder, or the host
# path unchanged when it lies elsewhere.
vel_windows_path() {
    case "$1" in
        "$VEL_BUILD_DIR"/*)
            rest="${1#"$VEL_BUILD_DIR"/}"
            printf '%s:\\%s\n' "$(echo "$VEL_BUILD_DRIVE" | tr a-z A-Z)" "$(printf '%s' "$rest" | tr / '\\')"
            ;;
        *) printf '%s\n' "$1" ;;
    esac
}
