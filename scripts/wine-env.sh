# Sourced by the scripts of scripts/ that run Velwin's programs under Wine:
# one fixed environment, so that every run sees the same code pages, time
# zone and drives. Expects VEL_BUILD_DIR (the x86_64 build folder).

WINE64=/usr/lib/wine/wine64
export WINEPREFIX="${WINEPREFIX:-$VEL_BUILD_DIR/wineprefix}"
# The same prefix whose programs all open in one Wine desktop with a visible
# taskbar: Velwin's own checks and `make run` use it.
VEL_SHELL_PREFIX="$VEL_BUILD_DIR/wineprefix-shell"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
# C.UTF-8 gives Wine the ANSI code page 1252 and the OEM code page 437.
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
# A zone with daylight saving time, so that local/UTC mistakes show.
export TZ=Europe/Berlin

# The drive letter under which the build folder is visible inside Wine.
VEL_BUILD_DRIVE=w

# The drive letter of the demo folder that the build fills
# (scripts/make-demo-drive.sh) and `make run` maps.
VEL_DEMO_DRIVE=d

# The files made by other programs that the tests read (the repository's
# tests/fixtures), visible as drive V: for reading.
VEL_FIXTURES_DRIVE=v
VEL_FIXTURES=$(cd "$(dirname "$0")/../tests/fixtures" && pwd)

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
