# Sourced by the benchmark scripts. Expects WORK (a scratch folder) and RUNS.

# Best wall time of RUNS runs of a shell command, in seconds; the user CPU
# time of the same run goes to $WORK/user (on a shared machine the wall
# time also counts the waits for a processor and the disk).
best_time() {
    local best="" user="" t u
    for _ in $(seq "$RUNS"); do
        /usr/bin/time -f '%e %U' -o "$WORK/time" bash -c "$1" || { echo "failed: $1" >&2; return 1; }
        read -r t u <"$WORK/time"
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; user=$u; fi
    done
    echo "$user" >"$WORK/user"
    printf '%.3f' "$best"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
