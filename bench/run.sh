#!/usr/bin/env bash
# Whole-program benchmarks of yb15 against other interpreters.
#
#   run.sh check              yb15 alone on small sizes: every workload's
#                             checksum must be the expected one (for CI)
#   run.sh time [rounds]      wall-clock medians of yb15, yabasic, bwbasic,
#                             brandy, lua and C, start-up times and the
#                             memory cost of one array element (default 3
#                             rounds)
#   run.sh callgrind          instruction counts of yb15, yabasic, lua and
#                             brandy (valgrind), stable on a busy machine
#   run.sh micro              builds and runs the Google Benchmark
#                             micro-benchmarks (bench/micro.cpp)
#   run.sh results [rounds]   all four above, written to bench/RESULTS.md
#
# Every mode prints its tables as markdown on standard output; progress goes
# to standard error.
#
# Environment:
#   YB15=path        use this yb15 instead of building one (cmake Release in
#                    build-release at the top of the tree)
#   TARGET_MS=500    time mode: the repetition count of each workload is
#                    chosen so that yb15 takes about this long
#   PEER_CAP_S=4     time mode: a peer whose run would take longer than this
#                    runs fewer repetitions and its time is scaled up (marked
#                    with * in the table); 0 runs every peer at full size
#   RUNS=3           time mode: hyperfine runs per command per round
#   CG_SCALE=1       callgrind mode: multiplies its repetition counts
#   MICRO_MIN_TIME=0.2  micro mode: --benchmark_min_time per benchmark
#   WORKLOADS_ONLY="i_words j_hostcall"
#                    check, callgrind and time modes: only these workloads
#                    (names separated by blanks or commas)
#   YBLIB=path       the library ybhost is linked with (default: the
#                    libybasic.a of the yb15 build, lib/ beside yb15)
#   JOBS=1           parallel build jobs
#   KEEP=1           keep the working directory (its path is printed)
#
# The host-function workload (j_hostcall) runs yb15's program under ybhost
# (bench/ybhost.cpp, a host of the library that registers the function) and
# Lua's under luahost (bench/luahost.c); both are built into the working
# directory.
set -euo pipefail
shopt -s inherit_errexit

BENCH=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$BENCH")
WL=$BENCH/workloads
WORKLOADS=(a_floatloop b_intif c_gosub d_arrays e_strings f_sieve g_report h_board i_words j_hostcall)
declare -A EXPECT=([a_floatloop]=250250 [b_intif]=5000 [c_gosub]=2000 [d_arrays]=628000 [e_strings]=50500
                   [f_sieve]=1028 [g_report]=28078 [h_board]=11457 [i_words]=3922 [j_hostcall]=488000)
# Repetitions of the callgrind mode: the first count and twice it are run,
# and the difference gives the instructions of one repetition.
declare -A CGREPS=([a_floatloop]=10 [b_intif]=5 [c_gosub]=10 [d_arrays]=4 [e_strings]=10 [f_sieve]=2
                   [g_report]=4 [h_board]=2 [i_words]=10 [j_hostcall]=8)
# Workloads that call a function of the host: their yb15 and lua rows run
# under ybhost and luahost instead of yb15 and lua5.4.
declare -A HOSTED=([j_hostcall]=1)
PEERS=(yabasic bwbasic brandy lua c)
declare -A EXT=([yb15]=bas [yabasic]=yab [bwbasic]=bwb [brandy]=bbc [lua]=lua [c]=c)

JOBS=${JOBS:-1}
TARGET_MS=${TARGET_MS:-500}
PEER_CAP_S=${PEER_CAP_S:-4}
RUNS=${RUNS:-3}
CG_SCALE=${CG_SCALE:-1}
MICRO_MIN_TIME=${MICRO_MIN_TIME:-0.2}
export SDL_VIDEODRIVER=dummy # brandy opens no window

say() { echo "run.sh: $*" >&2; }
die() {
    echo "run.sh: ERROR: $*" >&2
    exit 1
}

# WORKLOADS_ONLY narrows the list, in the order given.
if [[ -n ${WORKLOADS_ONLY:-} ]]; then
    only=()
    for w in ${WORKLOADS_ONLY//,/ }; do
        [[ -n ${EXPECT[$w]:-} ]] || die "WORKLOADS_ONLY: no workload '$w' (there are ${WORKLOADS[*]})"
        only+=("$w")
    done
    ((${#only[@]} > 0)) || die "WORKLOADS_ONLY names no workload"
    WORKLOADS=("${only[@]}")
    unset only w
fi

WORK=
cleanup() {
    if [[ -n $WORK && -d $WORK ]]; then
        if [[ ${KEEP:-0} == 1 ]]; then say "working directory kept: $WORK"; else rm -rf "$WORK"; fi
    fi
}
trap cleanup EXIT
makework() { WORK=$(mktemp -d "${TMPDIR:-/tmp}/ybbench.XXXXXX"); }

# ---------------------------------------------------------------- tools

# Installs the Debian packages of the commands (or, given as absolute paths,
# the files) that are missing.
need() {
    local missing=() cmd pkg
    for cmd in "$@"; do
        case $cmd in
        lua5.4) pkg=lua5.4 ;;
        /usr/bin/time) pkg=time ;;
        /usr/include/lua5.4/lua.h) pkg=liblua5.4-dev ;;
        python3) pkg=python3 ;;
        *) pkg=$cmd ;;
        esac
        if [[ $cmd == /* ]]; then
            [[ -e $cmd ]] || missing+=("$pkg")
        else
            command -v "$cmd" >/dev/null 2>&1 || missing+=("$pkg")
        fi
    done
    ((${#missing[@]} == 0)) && return 0
    say "installing ${missing[*]}"
    local sudo=
    [[ $(id -u) != 0 ]] && sudo=sudo
    $sudo apt-get update -qq >&2 && $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2 ||
        die "could not install ${missing[*]}"
}

# Builds yb15 (cmake Release) unless YB15 names one.
buildyb15() {
    if [[ -n ${YB15:-} ]]; then
        [[ -x $YB15 ]] || die "YB15=$YB15 is not an executable"
        YB15=$(cd "$(dirname "$YB15")" && pwd)/$(basename "$YB15")
        return
    fi
    local dir=$ROOT/build-release log
    log=$(mktemp)
    say "building yb15 (Release) in $dir"
    if ! { cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DYBASIC_TESTS=OFF &&
        cmake --build "$dir" --target yb15 -j"$JOBS"; } >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        die "building yb15 failed"
    fi
    rm -f "$log"
    YB15=$dir/yb15
}

# hosted FILE: whether the generated file belongs to a workload that calls a
# host function.
hosted() { [[ -n ${HOSTED[${1%%.*}]:-} ]]; }

# buildhosts [lua]: when a selected workload calls a host function, builds
# ybhost into the working directory, linked with the library of the yb15
# build, and with "lua" luahost too (Lua 5.4 from Debian's liblua5.4-dev).
YBHOST=
LUAHOST=
buildhosts() {
    local w any=0 lib log=$WORK/hosts.log
    for w in "${WORKLOADS[@]}"; do
        if [[ -n ${HOSTED[$w]:-} ]]; then any=1; fi
    done
    ((any == 1)) || return 0
    lib=${YBLIB:-$(dirname "$YB15")/lib/libybasic.a}
    [[ -f $lib ]] || die "no library $lib for ybhost (YBLIB=path names the libybasic.a of the yb15 build)"
    # Linked statically, as yb15 is.
    g++ -std=c++17 -O2 -static -I"$ROOT/lib/interpreter" -o "$WORK/ybhost" "$BENCH/ybhost.cpp" "$lib" >"$log" 2>&1 || {
        cat "$log" >&2
        die "building ybhost failed"
    }
    YBHOST=$WORK/ybhost
    [[ ${1:-} == lua ]] || return 0
    # shellcheck disable=SC2046 # pkg-config's flags are words
    gcc -O2 $(pkg-config --cflags lua5.4) -o "$WORK/luahost" "$BENCH/luahost.c" $(pkg-config --libs lua5.4) >"$log" 2>&1 || {
        cat "$log" >&2
        die "building luahost failed"
    }
    LUAHOST=$WORK/luahost
}

# ---------------------------------------------------------------- workloads

# gen NAME INTERP REPS: writes the program into the working directory with
# the repetition count filled in (C is compiled); prints the file's name.
gen() {
    local w=$1 i=$2 r=$3 f
    f=$w.$i.$r.${EXT[$i]}
    sed "s/@R@/$r/g" "$WL/$w.${EXT[$i]}" >"$WORK/$f"
    if [[ $i == c ]]; then
        gcc -O2 -o "$WORK/${f%.c}.exe" "$WORK/$f" || die "gcc failed on $f"
        f=${f%.c}.exe
    fi
    echo "$f"
}

# cmd INTERP FILE: the command line that runs a generated program (in the
# working directory, no shell).
cmd() {
    local i=$1 f=$2
    case $i in
    yb15) if hosted "$f"; then echo "$YBHOST -o$f.out $f"; else echo "$YB15 -o$f.out $f"; fi ;;
    yabasic) echo "yabasic $f" ;;
    bwbasic) echo "bwbasic $f" ;;
    brandy) echo "brandy -quit $f" ;;
    lua) if hosted "$f"; then echo "$LUAHOST $f"; else echo "lua5.4 $f"; fi ;;
    c) echo "./$f" ;;
    esac
}

# result INTERP FILE: runs the program once and prints the number it
# reports.  Fails when the run fails.
result() (
    local i=$1 f=$2 out
    cd "$WORK"
    case $i in
    yb15)
        rm -f "$f.out"
        if hosted "$f"; then
            # ybhost's exit code is 0 only for a run to the program's end.
            "$YBHOST" "-o$f.out" "$f" </dev/null >"$f.console" 2>&1 || die "ybhost $f exited with $? ($(tail -c 300 "$f.console"))"
        else
            $YB15 "-o$f.out" "$f" </dev/null >"$f.console" 2>&1 || die "yb15 $f exited with $? ($(tail -c 300 "$f.console"))"
            grep -Eq 'Stop code=(ENDFILEEND|ENDOPERATORDETECT)' "$f.console" || die "yb15 $f did not run to its end: $(tail -c 300 "$f.console")"
        fi
        out=$(cat "$f.out")
        ;;
    yabasic) out=$(yabasic "$f" </dev/null 2>&1) || die "yabasic $f failed: $out" ;;
    # bwbasic prints a banner, the value, then its prompt.
    bwbasic) out=$(bwbasic "$f" </dev/null 2>&1 | grep -m1 -E '^[[:space:]]*-?[0-9.]+([eE][-+]?[0-9]+)?[[:space:]]*$') ||
        die "bwbasic $f printed no number" ;;
    # brandy's PRINT does not reach standard output: the program writes its
    # checksum to chk.txt.
    brandy)
        rm -f chk.txt
        brandy -quit "$f" </dev/null >/dev/null 2>&1 || die "brandy $f failed"
        [[ -f chk.txt ]] || die "brandy $f wrote no chk.txt"
        out=$(tr -d '\r\0' <chk.txt)
        ;;
    lua)
        if hosted "$f"; then
            out=$("$LUAHOST" "$f" </dev/null 2>&1) || die "luahost $f failed: $out"
        else
            out=$(lua5.4 "$f" </dev/null 2>&1) || die "lua $f failed: $out"
        fi
        ;;
    c) out=$("./$f" </dev/null 2>&1) || die "$f failed: $out" ;;
    esac
    echo "$out" | tr -s ' \t\r\n' ' ' | sed 's/^ //; s/ $//'
)

# same VALUE EXPECTED: whether the printed value is the expected number.
same() { awk -v v="$1" -v e="$2" 'BEGIN { exit !(v != "" && v ~ /^ *-?[0-9.]+([eE][-+]?[0-9]+)? *$/ && v + 0 == e + 0) }'; }

# verify INTERP WORKLOAD FILE: the checksum must agree.
verify() {
    local got
    got=$(result "$2" "$3") || exit 1
    same "$got" "${EXPECT[$1]}" || die "CHECKSUM MISMATCH: $2 on $1 ($3) printed '$got', expected ${EXPECT[$1]}"
}

# timed_ms INTERP FILE: the wall time of one run in ms (output discarded).
timed_ms() (
    local c t TIMEFORMAT=%3R
    cd "$WORK"
    c=$(cmd "$1" "$2")
    t=$({ time $c </dev/null >/dev/null 2>&1; } 2>&1) || die "$c failed"
    awk -v t="$t" 'BEGIN { printf "%d\n", t * 1000 }'
)

# ---------------------------------------------------------------- check

mode_check() {
    buildyb15
    makework
    buildhosts
    echo "### Checksums (yb15 on small sizes)"
    echo
    echo "| workload | reps | expected | yb15 printed | |"
    echo "|---|---:|---:|---:|---|"
    local w r f got bad=0
    for w in "${WORKLOADS[@]}"; do
        for r in 1 2; do
            f=$(gen "$w" yb15 "$r")
            got=$(result yb15 "$f") || exit 1
            if same "$got" "${EXPECT[$w]}"; then
                echo "| $w | $r | ${EXPECT[$w]} | $got | ok |"
            else
                echo "| $w | $r | ${EXPECT[$w]} | $got | **MISMATCH** |"
                bad=1
            fi
        done
    done
    f=$(gen z_empty yb15 1)
    result yb15 "$f" >/dev/null || exit 1
    echo "| z_empty | - | (nothing) | | runs to its end |"
    echo
    ((bad == 0)) || die "checksum mismatch (see the table)"
    say "check: all checksums agree"
}

# ---------------------------------------------------------------- callgrind

# instructions INTERP FILE: the instruction count of one run under callgrind
# (the checksum of a workload is verified by the caller).  brandy runs the
# BASIC program in a thread of its own while its first thread drives the SDL
# display; that thread does not grow with the program but now and then does
# one more screen refresh (some 6M instructions), so brandy's count leaves it
# out.  The output stays in the working directory for cgtotal.
instructions() {
    local i=$1 f=$2 out=$WORK/cg.$2.out c opts=()
    c=$(cmd "$i" "$f")
    [[ $i == brandy ]] && opts=(--separate-threads=yes)
    rm -f "$out" "$out"-*
    (cd "$WORK" && valgrind --tool=callgrind "${opts[@]}" --callgrind-out-file="$out" --log-file="$WORK/cg.$f.log" \
        $c </dev/null >"$WORK/cg.$f.stdout" 2>&1) || die "valgrind $c failed (see $WORK/cg.$f.log)"
    cgtotal "$out"
}

# cgtotal OUT [all]: the instructions recorded in the callgrind output OUT or,
# for a run with one output per thread (OUT-01, OUT-02, ..., OUT itself left
# empty), in all of them but the first thread's, or in all of them with "all".
cgtotal() {
    local out=$1 files=() f
    if [[ ! -f $out-01 ]]; then
        files=("$out")
    else
        for f in "$out"-*; do
            [[ $f == "$out-01" && ${2:-} != all ]] && continue
            files+=("$f")
        done
    fi
    ((${#files[@]} > 0)) || die "no callgrind output for ${out##*/}"
    awk 'FNR == 1 { seen = 0 } !seen && /^(summary|totals):/ { n += $2; seen = 1 }
        END { if (n <= 0) exit 1; printf "%.0f\n", n }' "${files[@]}" || die "no instruction count in ${out##*/}"
}

mode_callgrind() {
    need valgrind yabasic lua5.4 brandy gcc pkg-config /usr/include/lua5.4/lua.h
    buildyb15
    makework
    buildhosts lua
    local interps=(yb15 yabasic lua brandy) w i r1 r2 f1 f2 n1 n2 display=0
    declare -A per empty
    for i in "${interps[@]}"; do
        say "callgrind z_empty $i"
        f1=$(gen z_empty "$i" 1)
        n1=$(instructions "$i" "$f1")
        empty[$i]=$(cgtotal "$WORK/cg.$f1.out" all)
        if [[ $i == brandy ]]; then display=$((empty[$i] - n1)); fi
    done
    for w in "${WORKLOADS[@]}"; do
        r1=$((CGREPS[$w] * CG_SCALE))
        r2=$((2 * r1))
        for i in "${interps[@]}"; do
            say "callgrind $w $i"
            f1=$(gen "$w" "$i" "$r1")
            f2=$(gen "$w" "$i" "$r2")
            verify "$w" "$i" "$f1"
            verify "$w" "$i" "$f2"
            n1=$(instructions "$i" "$f1")
            n2=$(instructions "$i" "$f2")
            per[$w.$i]=$(((n2 - n1) / (r2 - r1)))
        done
    done
    echo "### Instructions per repetition (callgrind)"
    echo
    echo "Each workload runs with r and 2r repetitions; the difference divided by r is the count"
    echo "of one repetition, without start-up. Ratio = yb15 / peer (above 1: yb15 executes more)."
    echo "brandy runs the program in a second thread; its first thread, which drives the (dummy)"
    echo "SDL display and does not grow with the program, is left out of its counts."
    echo
    echo "| workload | r | yb15 | yabasic | lua | brandy | yb15/yabasic | yb15/lua | yb15/brandy |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
    local list=
    for w in "${WORKLOADS[@]}"; do
        list+="$w $((CGREPS[$w] * CG_SCALE)) ${per[$w.yb15]} ${per[$w.yabasic]} ${per[$w.lua]} ${per[$w.brandy]}"$'\n'
    done
    # The rows, then the geometric means of the ratios.
    printf '%s' "$list" | awk 'function k(x) { return sprintf("%.1fk", x / 1000) }
        { printf "| %s | %d | %s | %s | %s | %s | %.2f | %.2f | %.2f |\n", $1, $2, k($3), k($4), k($5), k($6),
              $3 / $4, $3 / $5, $3 / $6
          for (j = 4; j <= 6; j++) s[j] += log($3 / $j)
          n++ }
        END { printf "| geometric mean | | | | | | %.2f | %.2f | %.2f |\n", exp(s[4] / n), exp(s[5] / n), exp(s[6] / n) }'
    echo
    echo "| start-up (empty program), instructions | yb15 | yabasic | lua | brandy |"
    echo "|---|---:|---:|---:|---:|"
    awk -v a="${empty[yb15]}" -v b="${empty[yabasic]}" -v c="${empty[lua]}" -v d="${empty[brandy]}" -v e="$display" \
        'BEGIN { printf "| whole run | %.0fk | %.0fk | %.0fk | %.0fk |\n", a / 1000, b / 1000, c / 1000, d / 1000
                 printf "| of it, the display thread | | | | %.0fk |\n", e / 1000 }'
    echo
}

# ---------------------------------------------------------------- time

# hyper JSON CMD...: one hyperfine invocation (no shell, RUNS runs each) in
# the working directory.
hyper() {
    local json=$1
    shift
    local args=() c
    for c in "$@"; do args+=("$c"); done
    (cd "$WORK" && hyperfine -N --style none --runs "$RUNS" --export-json "$json" "${args[@]}" \
        </dev/null >>"$WORK/hyperfine.log" 2>&1) || { tail -20 "$WORK/hyperfine.log" >&2; die "hyperfine failed"; }
}

mode_time() {
    local rounds=${1:-3}
    [[ $rounds =~ ^[1-9][0-9]*$ ]] || die "rounds must be a positive number"
    need yabasic bwbasic brandy lua5.4 hyperfine gcc pkg-config /usr/include/lua5.4/lua.h /usr/bin/time python3
    buildyb15
    makework
    buildhosts lua
    local manifest=$WORK/manifest.tsv w i r f ms probe est pr
    : >"$manifest"
    declare -A reps file
    local load
    load=$(cut -d' ' -f1-3 /proc/loadavg)

    # Start-up time of each interpreter, for the estimates below.
    declare -A start
    for i in yb15 "${PEERS[@]}"; do
        file[z_empty.$i]=$(gen z_empty "$i" 1)
        start[$i]=$(timed_ms "$i" "${file[z_empty.$i]}")
    done
    # Repetition counts: yb15 should take about TARGET_MS.
    for w in "${WORKLOADS[@]}"; do
        r=1
        while :; do
            f=$(gen "$w" yb15 "$r")
            ms=$(timed_ms yb15 "$f")
            if ((ms >= 100 || r >= 100000000)); then
                # The faster of two runs, less the start-up, scales to the target.
                probe=$(timed_ms yb15 "$f")
                ((probe < ms)) && ms=$probe
                break
            fi
            if ((ms < 10)); then r=$((r * 10)); else r=$((r * 150 / ms + 1)); fi
        done
        ms=$((ms - start[yb15]))
        ((ms < 1)) && ms=1
        r=$((r * (TARGET_MS - start[yb15]) / ms))
        ((r < 1)) && r=1
        reps[$w]=$r
        file[$w.yb15]=$(gen "$w" yb15 "$r")
        verify "$w" yb15 "${file[$w.yb15]}"
        say "$w: $r repetitions"
        # The peers: a probe at a tenth of the size estimates the run time.
        for i in "${PEERS[@]}"; do
            pr=$r
            if [[ $i != c && $PEER_CAP_S != 0 ]]; then
                probe=$(((r + 9) / 10))
                f=$(gen "$w" "$i" "$probe")
                verify "$w" "$i" "$f"
                ms=$(timed_ms "$i" "$f")
                est=$((ms - start[$i]))
                ((est < 0)) && est=0
                est=$((start[$i] + est * r / probe))
                if ((est > PEER_CAP_S * 1000)); then
                    pr=$(((r * PEER_CAP_S * 1000 + est - 1) / est))
                    say "$w: $i would take about ${est} ms; it runs $pr repetitions, its time scaled to $r"
                fi
            fi
            file[$w.$i]=$(gen "$w" "$i" "$pr")
            verify "$w" "$i" "${file[$w.$i]}"
            printf '%s\t%s\t%s\t%s\n' "$w" "$i" "$r" "$pr" >>"$WORK/reps.tsv"
        done
        printf '%s\t%s\t%s\t%s\n' "$w" yb15 "$r" "$r" >>"$WORK/reps.tsv"
    done

    # Interleaved rounds: every interpreter once per workload per round, in
    # an order that rotates from round to round.
    local all=(yb15 "${PEERS[@]}") n=6 round k order cmds json
    for ((round = 1; round <= rounds; round++)); do
        for w in "${WORKLOADS[@]}" z_empty; do
            say "round $round/$rounds: $w"
            order=()
            for ((k = 0; k < n; k++)); do order+=("${all[$(((k + round - 1) % n))]}"); done
            cmds=()
            for i in "${order[@]}"; do cmds+=("$(cmd "$i" "${file[$w.$i]}")"); done
            json=$WORK/t.$w.$round.json
            if [[ $w == z_empty ]]; then
                RUNS=$((RUNS * 10)) hyper "$json" "${cmds[@]}"
            else
                hyper "$json" "${cmds[@]}"
            fi
            for ((k = 0; k < n; k++)); do printf '%s\t%s\t%s\t%s\n' "$w" "${order[$k]}" "$json" "$k" >>"$manifest"; done
        done
    done

    # Memory: peak RSS of an array of a million floats, each assigned once,
    # less that of the empty program.
    printf 'DIM A(1000000)\nFOR I%% = 1 TO 1000000\nA(I%%) = I%%\nNEXT I%%\nPRINT A(1000000)\n' >"$WORK/mem.bas"
    # The same program with a thousand elements: its difference to the
    # million is the cost of the elements alone, without the code pages the
    # array statements touch.
    printf 'DIM A(1000)\nFOR I%% = 1 TO 1000\nA(I%%) = I%%\nNEXT I%%\nPRINT A(1000)\n' >"$WORK/mem1k.bas"
    local rss rssempty rss1k out
    rss=$(rssmedian mem.bas)
    out=$(cat "$WORK/mem.bas.out")
    same "$out" 1000000 || die "the memory program printed '$out', expected 1000000"
    rssempty=$(rssmedian "${file[z_empty.yb15]}")
    rss1k=$(rssmedian mem1k.bas)
    echo "$rss1k" >"$WORK/rss1k"

    python3 - "$manifest" "$WORK/reps.tsv" "$rounds" "$RUNS" "$rss" "$rssempty" "$load" "$rss1k" <<'EOF'
import json, statistics, sys
manifest, repsfile, rounds, runs, rss, rssempty, load, rss1k = sys.argv[1:]
interps = ["yb15", "yabasic", "bwbasic", "brandy", "lua", "c"]
peers = interps[1:]
names = {"c": "C -O2"}
reps = {}
for line in open(repsfile):
    w, i, r, pr = line.split()
    reps[w, i] = (int(r), int(pr))
times, cache = {}, {}
for line in open(manifest):
    w, i, path, k = line.rstrip("\n").split("\t")
    if path not in cache:
        cache[path] = json.load(open(path))["results"]
    times.setdefault((w, i), []).extend(cache[path][int(k)]["times"])
# A peer run at pr instead of r repetitions: its time beyond the start-up
# (the empty program's median) is scaled by r / pr.
empty = {i: statistics.median(times["z_empty", i]) for i in interps}
for (w, i), v in times.items():
    r, pr = reps.get((w, i), (1, 1))
    if pr != r:
        times[w, i] = [empty[i] + (x - empty[i]) * r / pr for x in v]
med = {key: statistics.median(v) for key, v in times.items()}
def iqr(v):
    q = statistics.quantiles(v, n=4) if len(v) > 1 else [v[0]] * 3
    return (q[2] - q[0]) / statistics.median(v) * 100
workloads = [w for w in dict.fromkeys(k[0] for k in med) if w != "z_empty"]
print("### Wall-clock medians (ms)")
print()
print(f"{rounds} interleaved rounds, hyperfine -N --runs {runs} per command per round; the median is "
      f"taken over all {int(rounds) * int(runs)} runs. Load average at the start: {load}.")
print("Ratio = yb15 time / peer time (above 1: yb15 is slower). * = the peer ran fewer repetitions "
      "and its time beyond the start-up is scaled to the full count.")
print()
head = ["workload", "reps", "yb15", "yb15 IQR"] + [names.get(p, p) for p in peers] + \
       ["yb15/" + names.get(p, p) for p in peers]
print("| " + " | ".join(head) + " |")
print("|---|" + "---:|" * (len(head) - 1))
logs = {p: [] for p in peers}
for w in workloads:
    row = [w, str(reps[w, "yb15"][0]), f"{med[w, 'yb15'] * 1000:.1f}", f"{iqr(times[w, 'yb15']):.0f}%"]
    for p in peers:
        star = "*" if reps[w, p][1] != reps[w, p][0] else ""
        row.append(f"{med[w, p] * 1000:.1f}{star}")
    for p in peers:
        q = med[w, "yb15"] / med[w, p]
        logs[p].append(q)
        row.append(f"{q:.2f}")
    print("| " + " | ".join(row) + " |")
gm = [statistics.geometric_mean(logs[p]) for p in peers]
print("| " + " | ".join(["geometric mean"] + [""] * (3 + len(peers)) + [f"{g:.2f}" for g in gm]) + " |")
print()
print("### Start-up: the empty program (ms)")
print()
print("| " + " | ".join(names.get(i, i) for i in interps) + " | yb15/C | yb15 - C |")
print("|" + "---:|" * (len(interps) + 2))
e = {i: med["z_empty", i] * 1000 for i in interps}
print("| " + " | ".join(f"{e[i]:.2f}" for i in interps) + f" | {e['yb15'] / e['c']:.2f} | {e['yb15'] - e['c']:.2f} |")
print()
print("### Memory: one element of `DIM A(1000000)`")
print()
a, b, c = int(rss), int(rssempty), int(rss1k)
print("| peak RSS, array program | peak RSS, empty program | bytes per element | peak RSS, same program with 1000 elements | bytes per element beyond the first 1000 |")
print("|---:|---:|---:|---:|---:|")
print(f"| {a} KiB | {b} KiB | {(a - b) * 1024 / 1e6:.2f} | {c} KiB | {(a - c) * 1024 / 999000:.2f} |")
print()
EOF
}

# rssmedian FILE: median peak RSS (KiB) of three yb15 runs of FILE.
rssmedian() {
    local f=$1 k v=()
    for k in 1 2 3; do
        v+=("$(cd "$WORK" && /usr/bin/time -f %M "$YB15" "-o$f.out" "$f" 2>&1 >/dev/null </dev/null | tail -1)")
    done
    printf '%s\n' "${v[@]}" | sort -n | sed -n 2p
}

# ---------------------------------------------------------------- micro

mode_micro() {
    local dir=$ROOT/build-bench log
    log=$(mktemp)
    say "building ybasic_micro (Release) in $dir"
    if ! { cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DYBASIC_BENCH=ON -DYBASIC_TESTS=OFF &&
        cmake --build "$dir" --target ybasic_micro -j"$JOBS"; } >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        die "building ybasic_micro failed (libbenchmark-dev installed?)"
    fi
    rm -f "$log"
    echo "### Micro-benchmarks (ybasic_micro)"
    echo
    echo '```'
    "$dir/bench/ybasic_micro" --benchmark_min_time="$MICRO_MIN_TIME" 2>&1 | grep -v -e '^\*\*\*WARNING' -e '^20[0-9][0-9]-'
    echo '```'
    echo
}

# ---------------------------------------------------------------- results

mode_results() {
    local rounds=${1:-3} out=$BENCH/RESULTS.md tmp
    [[ -z ${WORKLOADS_ONLY:-} ]] || die "results covers every workload: WORKLOADS_ONLY must not be set"
    makework
    tmp=$WORK
    buildyb15
    export YB15
    local commit dirty=
    commit=$(git -C "$ROOT" rev-parse HEAD 2>/dev/null || echo unknown)
    [[ -n $(git -C "$ROOT" status --porcelain -- lib cli 2>/dev/null) ]] && dirty=" (with uncommitted changes in lib/ or cli/)"
    local self=("$BASH" "$BENCH/run.sh")
    "${self[@]}" check >"$tmp/check.md"
    "${self[@]}" callgrind >"$tmp/callgrind.md"
    "${self[@]}" time "$rounds" >"$tmp/time.md"
    "${self[@]}" micro >"$tmp/micro.md"
    {
        cat <<EOF
# Benchmark results

Regenerate this file with \`bench/run.sh results $rounds\` (about ten to fifteen minutes on two
cores); each part alone: \`bench/run.sh check\`, \`bench/run.sh callgrind\`,
\`bench/run.sh time $rounds\`, \`bench/run.sh micro\`.
What each change to the interpreter bought, step by step: \`bench/HISTORY.md\`.

## Machine and versions

- Date: $(date -u '+%Y-%m-%d %H:%M UTC')
- CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores; $(uname -sr)
- yb15: commit $commit$dirty, built with cmake Release, $(g++ --version | head -1)
- Peers (Debian packages): $(dpkg-query -W -f='${Package} ${Version}, ' yabasic bwbasic brandy lua5.4 2>/dev/null | sed 's/, $//')
- C workloads: $(gcc --version | head -1), \`gcc -O2\`
- Tools: $(dpkg-query -W -f='${Package} ${Version}, ' hyperfine valgrind libbenchmark-dev 2>/dev/null | sed 's/, $//')

## How to read it

- The workloads (bench/workloads/) are the same ten programs in every language: (a) a float
  FOR loop, (b) integer arithmetic with a block IF/ELSE, (c) GOSUB/RETURN, (d) one- and
  two-dimensional arrays, (e) string building, copying and comparing, (f) a sieve, and four
  that look like whole programs rather than kernels: (g) a report generator, ten commented
  subroutines that format numbers as text (D2STR$, D2HEXSTR$, padding, money columns), read
  them back (STR2INT%, STR2FLOAT) and total them, (h) a cellular automaton on a 2-D
  board, each cell reading its eight neighbours, (i) a word count: forty lines of text joined
  from a list of twenty words, each word looked up in a table of the distinct words and
  counted, the table then sorted by insertion on its words (yb15's BASIC has no function that
  cuts a string into pieces, so every language makes and counts the text a word at a time),
  and (j) a host function called a thousand times in an inner loop: for yb15 MIX%, registered
  by a small host of the library (bench/ybhost.cpp, which runs the program instead of yb15),
  for Lua a C function registered by a small C host (bench/luahost.c); yabasic, bwbasic and
  brandy have no host functions and call a function of the program (sub, DEF FN), and C a
  function of its own kept out of line (noinline). Each repeats its body r times; the printed
  checksum does not depend on r and is checked for every interpreter before anything is timed
  (a disagreement stops the run).
- **Instruction counts** (callgrind) are the figure to compare between revisions: they do
  not depend on the machine's load. A ratio of 2 means yb15 executes twice the instructions
  of the peer for the same work. brandy's start-up is large (it sets up an SDL display even
  with the dummy driver) but cancels in the difference of the r and 2r runs.
- **Wall-clock times**: r is chosen from a short calibration so that yb15 takes about half a
  second (on a busy machine it lands anywhere from 0.3 to 1 s). Ratios above 1 mean yb15 is
  slower. The machine is shared, so single figures move by 10-20 %; the IQR
  column shows yb15's spread. Times marked * come from a peer run with fewer repetitions,
  scaled to r (bwbasic is slow enough that a full run would take minutes). The C times are
  mostly process start-up; the empty-program table gives that floor.
- **Memory**: peak RSS of yb15 running \`DIM A(1000000)\` and assigning every element, less
  the peak RSS of the empty program, per element.
- **Micro-benchmarks**: per_item is the time of one lexeme, one evaluation, one lookup or one
  loop iteration. The istringstream rows read the text each time; the memorystream rows are
  what yb15 does (lexeme cache, compiled expressions and statements). BM_LoopBody less BM_ForNext (I%) gives
  one GOSUB/RETURN or one simple assignment. per_item is computed from CPU time; when the
  machine is busy the Time column (wall clock) is larger than the CPU column.

## Checksums

Command: \`bench/run.sh check\`

$(cat "$tmp/check.md")

## Instruction counts

Command: \`bench/run.sh callgrind\`

$(cat "$tmp/callgrind.md")

## Wall-clock times

Command: \`bench/run.sh time $rounds\`

$(cat "$tmp/time.md")

## Micro-benchmarks

Command: \`bench/run.sh micro\`

$(cat "$tmp/micro.md")
EOF
    } >"$out"
    say "wrote $out"
}

# ---------------------------------------------------------------- main

case ${1:-} in
check) mode_check ;;
callgrind) mode_callgrind ;;
time) mode_time "${2:-3}" ;;
micro) mode_micro ;;
results) mode_results "${2:-3}" ;;
*)
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
