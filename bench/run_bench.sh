#!/usr/bin/env bash
# Times the two validators on large generated inputs, next to the I/O floor of
# the same file in the same run (`cat FILE > /dev/null` and `wc -l FILE`).
#
#   bash bench/run_bench.sh BUILD_DIR
#
# BENCH_RUNS  runs of each command per case (default 5); the median is shown, and for the program also the fastest run.
# BENCH_SEED  seed of the generated inputs (default 20060731).
# BENCH_LINES lines of each data file (default 1000000; fewer for a quick try).
# The inputs are written once under out/bench/inputs-SEED-LINES/ (about 650 MB) and
# reused; each run happens in out/bench/work/, a working folder with the
# lookup files beside the data file.  The table is also kept in
# out/bench/results.txt.  Nothing here passes or fails: it only measures.
set -u
export LC_ALL=C

build=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder: ${1:-build}" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${BENCH_RUNS:-5}
seed=${BENCH_SEED:-20060731}
data_lines=${BENCH_LINES:-1000000}
inputs=$root/out/bench/inputs-$seed-$data_lines
work=$root/out/bench/work
results=$root/out/bench/results.txt

for prog in 71040 71030; do
    [ -x "$build/$prog" ] || { echo "missing $build/$prog: build first" >&2; exit 2; }
done

# ---- inputs
if [ ! -f "$inputs/complete" ]; then
    if [ ! -x "$build/bench/bench_gen" ]; then
        cmake --build "$build" --target bench_gen || exit 2
    fi
    echo "== generating inputs in $inputs (seed $seed)"
    rm -rf "$inputs"
    mkdir -p "$inputs"
    "$build/bench/bench_gen" --seed "$seed" --lines "$data_lines" "$build/data" "$inputs" || exit 2
    head -n 1 "$inputs/contract_clean.csv" > "$inputs/one_line.csv"
    touch "$inputs/complete"
fi

# ---- working folder: the lookup files beside the data file
rm -rf "$work"
mkdir -p "$work"
for f in postcode.csv subjcode.csv 71040va.csv 71030va.csv; do
    ln -s "$inputs/$f" "$work/$f"
done
# database mode reads the error text store and the rule text file
for f in 71040.bin 71030.bin 71040rl.csv 71030rl.csv; do
    ln -s "$build/data/$f" "$work/$f"
done

gnu_time=0
if /usr/bin/time -f "%M" -o /dev/null true 2>/dev/null; then gnu_time=1; fi

# time_once CMD...: runs CMD in the working folder with its output thrown
# away; sets $wall (seconds) and $peak (peak resident KB, or "-").
time_once() {
    local t0 t1
    t0=$EPOCHREALTIME
    if [ $gnu_time = 1 ]; then
        (cd "$work" && /usr/bin/time -f "%M" -o "$work/.peak" "$@" > /dev/null 2> "$work/.stderr" < /dev/null)
    else
        (cd "$work" && "$@" > /dev/null 2> "$work/.stderr" < /dev/null)
    fi
    t1=$EPOCHREALTIME
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
    if [ $gnu_time = 1 ]; then peak=$(tail -n 1 "$work/.peak"); else peak=-; fi
}

# median of the numbers on standard input
median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# the smallest of the numbers on standard input
least() {
    sort -n | awk 'NR == 1 { print $1 } END { if (NR == 0) print "-" }'
}

# measure LABEL CMD...: runs CMD $runs times; sets $med_wall, $best_wall and
# $med_peak.
measure() {
    local label=$1 walls="" peaks="" i
    shift
    for ((i = 1; i <= runs; i++)); do
        time_once "$@"
        walls+="$wall"$'\n'
        peaks+="$peak"$'\n'
        # The error files of the error-heavy cases are large; drop them between runs.
        rm -f "$work"/*.err "$work"/db.out "$work"/*.ERRORS "$work"/*.WARNINGS "$work"/*.SUMMARY "$work/.stderr"
    done
    med_wall=$(printf '%s' "$walls" | median)
    best_wall=$(printf '%s' "$walls" | least)
    if [ $gnu_time = 1 ]; then med_peak=$(printf '%s' "$peaks" | median); else med_peak=-; fi
    printf '   %-8s %s s\n' "$label" "$(printf '%s' "$walls" | tr '\n' ' ')"
}

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT

# bench_case NAME DATA_FILE FLOOR_FILE PROGRAM SWITCHES...: the program reads
# DATA_FILE; figures per line and per MB are of FLOOR_FILE, which the floor
# commands read.
bench_case() {
    local name=$1 data=$2 floor=$3 prog=$4
    shift 4
    local bytes lines errors
    ln -sf "$inputs/$data" "$work/$data"
    bytes=$(stat -L -c %s "$inputs/$floor")
    lines=$(wc -l < "$inputs/$floor")
    cat "$inputs/$floor" > /dev/null   # into the page cache before any timing
    echo "== $name: ./$prog $data $*"
    measure "$prog" "$build/$prog" "$data" "$@"
    local p_wall=$med_wall p_best=$best_wall p_peak=$med_peak
    # the status file of the last run: NNNNN.INF, or the batch number's in database mode
    errors=$(sed -n 's/^NumberOfErrors=//p' "$(ls -t "$work"/*.INF 2>/dev/null | head -n 1)" 2>/dev/null | tr -d '\r')
    rm -f "$work"/*.INF
    measure cat cat "$inputs/$floor"
    local c_wall=$med_wall c_peak=$med_peak
    measure "wc -l" wc -l "$inputs/$floor"
    local w_wall=$med_wall w_peak=$med_peak
    printf '%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s\n' "$name" "$prog" "$bytes" "$lines" \
        "$p_wall" "$p_peak" "$c_wall" "$c_peak" "$w_wall" "$w_peak" "${errors:--}" "$floor" "$p_best" >> "$rows"
}

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== $runs runs per command, $(nproc) processors, load average $load_start"

bench_case "71040 clean, fixed length" contract_clean.txt contract_clean.txt 71040 -tf -q
bench_case "71040 clean, comma separated" contract_clean.csv contract_clean.csv 71040 -q
bench_case "71030 clean, comma separated" person_clean.csv person_clean.csv 71030 -q
bench_case "71040 error-heavy, -e0" contract_errors.csv contract_errors.csv 71040 -q -e0
bench_case "71040 database mode, clean" contract_clean.csv contract_clean.csv 71040 -f42 -odb.out
bench_case "71040 database mode, error-heavy, -e0" contract_errors.csv contract_errors.csv 71040 -f42 -odb.out -e0
bench_case "start-up: 1 line, 1.8M postcodes" one_line.csv postcode.csv 71040 -q

load_end=$(cut -d' ' -f1-3 /proc/loadavg)

{
    echo
    echo "Benchmark $(date '+%Y-%m-%d %H:%M'), median of $runs runs; load average $load_start at start, $load_end at end"
    echo "Start-up row: lines and MB are those of postcode.csv, which the program loads before its one data line."
    awk -F'|' '
    function rate(n, t) { return t > 0 ? n / t : 0 }
    function mb(kb) { return kb == "-" ? "-" : sprintf("%.1f", kb / 1024) }
    BEGIN {
        printf "\n%-46s %-6s %9s %9s %7s %8s %7s %7s %9s %8s %9s\n", "case", "tool", "median s", "Mlines/s", "MB/s", "peak MB", "x cat", "x wc", "errors", "best s", "best Ml/s"
    }
    {
        name = $1; prog = $2; bytes = $3; lines = $4
        printf "%-46s %-6s %9.3f %9.2f %7.0f %8s %7.1f %7.1f %9s %8.3f %9.2f\n", name, prog, $5, rate(lines, $5) / 1e6, rate(bytes, $5) / 1e6, mb($6), $5 / ($7 > 0 ? $7 : 1e-9), $5 / ($9 > 0 ? $9 : 1e-9), $11, $13, rate(lines, $13) / 1e6
        printf "%-46s %-6s %9.3f %9.2f %7.0f %8s\n", "  " $12 " (" sprintf("%.0f", bytes / 1e6) " MB, " lines " lines)", "cat", $7, rate(lines, $7) / 1e6, rate(bytes, $7) / 1e6, mb($8)
        printf "%-46s %-6s %9.3f %9.2f %7.0f %8s\n", "", "wc -l", $9, rate(lines, $9) / 1e6, rate(bytes, $9) / 1e6, mb($10)
    }' "$rows"
} | tee "$results"
