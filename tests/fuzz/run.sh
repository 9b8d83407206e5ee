#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each from the seed corpus for a
# bounded time (seconds per target: first argument, default 60).  Any finding
# (crash, sanitizer report, leak, timeout, foreign exception) fails the run.
set -euo pipefail
seconds=${1:-60}
source=$(cd "$(dirname "$0")/../.." && pwd)
build=${YBASIC_FUZZ_BUILD:-$source/build-fuzz}
cmake -S "$source" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DYBASIC_FUZZ=ON -DYBASIC_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build "$build" -j2 >/dev/null
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/program" "$corpus/hostref" "$corpus/input" "$corpus/restore"
# Seeds: the program tests, the hostile programs and the examples; the
# program target bounds every run by a statement budget and a memory limit.
cp "$source"/tests/programs/*.bas "$source"/tests/hostile/*.bas "$source"/examples/*.bas "$corpus/program/"
# The target's host functions, called in loops as compiled code calls them.
printf 'FOR I%% = 1 TO 9\nX = X + HOST%%( I%%, 1.5,"a" ) * 2\nY%% = HOST%%() - HOSTCALLS%%\nNEXT I%%\nPRINT X; Y%%\n' \
    > "$corpus/program/host.bas"
printf 'FOR I%% = 1 TO 9\nT$ = HOST$(I%%, T$)\nIF HOST$() = "h5" THEN X = X + 1\nNEXT I%%\nPRINT T$; X\n' \
    > "$corpus/program/hosttext.bas"
printf '\000X' > "$corpus/hostref/1"; printf '\005A(2,3)' > "$corpus/hostref/2"; printf '\007S$' > "$corpus/hostref/3"
printf '\0011, "a", 3\n4\n"e"' > "$corpus/input/1"; printf '\0021, "a", 3, 4, 5' > "$corpus/input/2"
# A restore input is a statement count, a cut and edits of a real snapshot.
for n in 0 5 17 40 90; do printf "\\$(printf %03o $n)\000" > "$corpus/restore/$n"; done
printf '\031\000\100\000\001' > "$corpus/restore/edit"
artifacts="$build/artifacts"
mkdir -p "$artifacts"
for target in program hostref input restore; do
    echo "== fuzz_$target for ${seconds}s"
    "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -dict="$source/tests/fuzz/basic.dict" -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        "$corpus/$target" 2>&1 |
        grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|Done' || true
    test "${PIPESTATUS[0]}" -eq 0
done
