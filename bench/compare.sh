#!/usr/bin/env bash
# Instructions per repetition of two yb15 builds on every workload, side by
# side: the check that a change costs the benchmarks nothing, without the
# peer interpreters that run.sh callgrind measures against.
#
#   compare.sh BEFORE AFTER [extra yb15 switches]
#
# Each workload runs under callgrind with r and 2r repetitions (the counts of
# run.sh callgrind); the difference divided by r is one repetition's count.
set -euo pipefail

BENCH=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WL=$BENCH/workloads
BEFORE=$(realpath "$1")
AFTER=$(realpath "$2")
shift 2
EXTRA=("$@")
# j_hostcall is left out: it runs under ybhost, a host linked with each
# build's library, not under yb15.
WORKLOADS=(a_floatloop b_intif c_gosub d_arrays e_strings f_sieve g_report h_board i_words)
declare -A CGREPS=([a_floatloop]=10 [b_intif]=5 [c_gosub]=10 [d_arrays]=4 [e_strings]=10 [f_sieve]=2
                   [g_report]=4 [h_board]=2 [i_words]=10)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# count YB15 WORKLOAD R: the instructions of one run
count() {
    local f=$WORK/$2.$3.bas out=$WORK/cg.out
    sed "s/@R@/$3/g" "$WL/$2.bas" >"$f"
    (cd "$WORK" && valgrind --tool=callgrind --callgrind-out-file="$out" --log-file=/dev/null \
        "$1" "${EXTRA[@]}" -o"$f.out" "$f" </dev/null >/dev/null 2>&1)
    awk '/^(summary|totals):/ { print $2; exit }' "$out"
}

per() {
    local r=${CGREPS[$2]} a b
    a=$(count "$1" "$2" "$r")
    b=$(count "$1" "$2" $((2 * r)))
    echo $(((b - a) / r))
}

echo "| workload | before | after | change |"
echo "|---|---:|---:|---:|"
for w in "${WORKLOADS[@]}"; do
    echo "compare.sh: $w" >&2
    x=$(per "$BEFORE" "$w")
    y=$(per "$AFTER" "$w")
    awk -v w="$w" -v x="$x" -v y="$y" \
        'BEGIN { printf "| %s | %.1fk | %.1fk | %+.2f %% |\n", w, x / 1000, y / 1000, (y - x) * 100 / x }'
done
