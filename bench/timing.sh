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

# Two commands timed in turns, RUNS times each, so that a change in the
# machine's load falls on both alike. Prints "wallA userA wallB userB" of
# the best wall time of each.
best_time_pair() {
    local best_a="" user_a="" best_b="" user_b="" t u
    for _ in $(seq "$RUNS"); do
        /usr/bin/time -f '%e %U' -o "$WORK/time" bash -c "$1" || { echo "failed: $1" >&2; return 1; }
        read -r t u <"$WORK/time"
        if [ -z "$best_a" ] || awk -v t="$t" -v b="$best_a" 'BEGIN { exit !(t < b) }'; then best_a=$t; user_a=$u; fi
        /usr/bin/time -f '%e %U' -o "$WORK/time" bash -c "$2" || { echo "failed: $2" >&2; return 1; }
        read -r t u <"$WORK/time"
        if [ -z "$best_b" ] || awk -v t="$t" -v b="$best_b" 'BEGIN { exit !(t < b) }'; then best_b=$t; user_b=$u; fi
    done
    printf '%.3f %s %.3f %s' "$best_a" "$user_a" "$best_b" "$user_b"
}
