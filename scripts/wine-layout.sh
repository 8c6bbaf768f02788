# Sourced first by the scripts that start Wine, before they read their
# arguments: runs the script again with the kernel's address-space
# randomization turned off (setarch -R), which every process it starts
# inherits, Wine's included.
#
# Debian's Wine loader has no preloader that reserves Wine's fixed areas
# before anything else is mapped. The loader sits at 0x7d000000, and the
# kernel puts the start of its brk heap anywhere in the gigabyte above it.
# When the heap then covers 0x7ffe0000, where Wine maps its shared user
# data page, the program ends before its first instruction with exit code
# 1 ("failed to map the shared user data", shown only when Wine's err
# channel is on): about one start in 7,000. Without randomization
# the heap starts right above the loader, 46 MB below that page, and Wine
# reserves the page before the heap can grow that far.

vel_randomized_layout() {
    vel_personality=$(cat /proc/self/personality 2>/dev/null || echo 0)
    # ADDR_NO_RANDOMIZE
    [ $(( 0x$vel_personality & 0x0040000 )) -eq 0 ]
}

if vel_randomized_layout; then
    if [ -n "${VEL_LAYOUT_FIXED:-}" ]; then
        echo "$0: setarch -R did not turn the address-space randomization off" >&2
        exit 1
    fi
    if ! command -v setarch >/dev/null 2>&1; then
        echo "$0: setarch (util-linux) is missing" >&2
        exit 1
    fi
    export VEL_LAYOUT_FIXED=1
    exec setarch "$(uname -m)" -R sh "$0" "$@"
fi
