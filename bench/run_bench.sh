#!/usr/bin/env bash
# Times the two validators on large generated inputs, on one thread and on
# every core, next to the I/O floor of the same file in the same run
# (`cat FILE > /dev/null` and `wc -l FILE`), and next to the floor of its
# writing: the sizes of the files the run left, written from memory by
# bench_write_floor, one thread a file.
#
#   bash bench/run_bench.sh BUILD_DIR
#
# BENCH_RUNS   runs of each command per case (default 5); the median is shown, and for the program also the fastest run.
# BENCH_SEED   seed of the generated inputs (default 20060731).
# BENCH_LINES  lines of each generated data file (default 1000000; fewer for a quick try).
# BENCH_REPEAT each data file is the generated one this many times over
#              (default 1; 10 gives the 10,000,000-line files, about 5.4 GB in all).
# BENCH_INPUTS a folder of inputs generated before (default out/bench/inputs-SEED-LINES).
# BENCH_BEFORE another build folder whose programs are timed too (on one
#              thread, as they run): the figures before a change, in the same run.
# The inputs are written once under out/bench/inputs-SEED-LINES/ (about 650 MB),
# repeated ones under out/bench/inputs-SEED-LINES-xN/, and reused; each run
# happens in out/bench/work/, a working folder with the lookup files beside
# the data file.  The table is also kept in out/bench/results.txt.  Nothing
# here passes or fails: it only measures.
set -u
export LC_ALL=C

build=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder: ${1:-build}" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${BENCH_RUNS:-5}
seed=${BENCH_SEED:-20060731}
data_lines=${BENCH_LINES:-1000000}
repeat=${BENCH_REPEAT:-1}
before=${BENCH_BEFORE:+$(cd "$BENCH_BEFORE" && pwd)}
generated=${BENCH_INPUTS:+$(cd "$BENCH_INPUTS" && pwd)}
generated=${generated:-$root/out/bench/inputs-$seed-$data_lines}
inputs=$generated
[ "$repeat" -gt 1 ] && inputs=$root/out/bench/$(basename "$generated")-x$repeat
work=$root/out/bench/work
results=$root/out/bench/results.txt

for prog in 71040 71030 bench/bench_write_floor; do
    [ -x "$build/$prog" ] || { echo "missing $build/$prog: build first" >&2; exit 2; }
done

# ---- inputs
if [ ! -f "$generated/complete" ]; then
    if [ ! -x "$build/bench/bench_gen" ]; then
        cmake --build "$build" --target bench_gen || exit 2
    fi
    echo "== generating inputs in $generated (seed $seed)"
    rm -rf "$generated"
    mkdir -p "$generated"
    "$build/bench/bench_gen" --seed "$seed" --lines "$data_lines" "$build/data" "$generated" || exit 2
    head -n 1 "$generated/contract_clean.csv" > "$generated/one_line.csv"
    touch "$generated/complete"
fi
if [ "$repeat" -gt 1 ] && [ ! -f "$inputs/complete" ]; then
    echo "== writing the data files $repeat times over in $inputs"
    rm -rf "$inputs"
    mkdir -p "$inputs"
    for f in contract_clean.txt contract_clean.csv person_clean.csv contract_errors.csv; do
        for ((i = 0; i < repeat; i++)); do cat "$generated/$f"; done > "$inputs/$f"
    done
    for f in postcode.csv subjcode.csv 71040va.csv 71030va.csv one_line.csv; do ln -s "$generated/$f" "$inputs/$f"; done
    touch "$inputs/complete"
fi
# A small file, which runs on one thread whatever the switches.
mkdir -p "$root/out/bench"
head -n 1000 "$inputs/contract_clean.csv" > "$root/out/bench/thousand.csv"

# The path of an input: the inputs' own, or one of out/bench.
input_path() { if [ -e "$inputs/$1" ]; then echo "$inputs/$1"; else echo "$root/out/bench/$1"; fi; }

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
# away, after a sync; sets $wall (seconds) and $peak (peak resident KB, or "-").
time_once() {
    local t0 t1
    # Every run starts with the system's dirty pages written back: what the
    # run before wrote would otherwise hold this run's writes to the disk.
    sync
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

# The outputs a run leaves in the working folder (standard output goes to
# /dev/null): the files they may be.
output_files() {
    printf '%s\n' "$work"/*.err "$work"/db.out "$work"/*.ERRORS "$work"/*.WARNINGS "$work"/*.SUMMARY "$work/.stderr"
}

# The outputs the run left: "NAME SIZE" a line.
outputs_left() {
    local f
    while read -r f; do
        [ -f "$f" ] && printf '%s %s\n' "$(basename "$f")" "$(stat -c %s "$f")"
    done < <(output_files)
}

# measure LABEL CMD...: runs CMD $runs times; sets $med_wall, $best_wall,
# $med_peak and $outputs (the outputs the last run left).
measure() {
    local label=$1 walls="" peaks="" i f
    shift
    for ((i = 1; i <= runs; i++)); do
        time_once "$@"
        walls+="$wall"$'\n'
        peaks+="$peak"$'\n'
        outputs=$(outputs_left)
        # The error files of the error-heavy cases are large; drop them between runs.
        output_files | while read -r f; do rm -f "$f"; done
        rm -f "$work"/floor.*
    done
    med_wall=$(printf '%s' "$walls" | median)
    best_wall=$(printf '%s' "$walls" | least)
    if [ $gnu_time = 1 ]; then med_peak=$(printf '%s' "$peaks" | median); else med_peak=-; fi
    printf '   %-8s %s s\n' "$label" "$(printf '%s' "$walls" | tr '\n' ' ')"
}

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT

cores=$(nproc)

# bench_case NAME DATA_FILE FLOOR_FILE PROGRAM SWITCHES...: the program reads
# DATA_FILE, on one thread (--threads=1) and as it runs without the switch
# (a file of 8 MB or more on every core); figures per line and per MB are of
# FLOOR_FILE, which the floor commands read.  One row each: the program
# before (BENCH_BEFORE), on one thread, on every core; the writing of its
# outputs (when they come to a megabyte or more); cat; wc -l.
bench_case() {
    local name=$1 data=$2 floor=$3 prog=$4
    shift 4
    local bytes lines errors
    ln -sf "$(input_path "$data")" "$work/$data"
    floor=$(input_path "$floor")
    bytes=$(stat -L -c %s "$floor")
    lines=$(wc -l < "$floor")
    cat "$floor" > /dev/null   # into the page cache before any timing
    echo "== $name: ./$prog $data $*"
    if [ -n "$before" ]; then
        measure before "$before/$prog" "$data" "$@"
        printf '%s|%s|%s|%s|%s|%s|%s|%s\n' "$name" "before" "$bytes" "$lines" "$med_wall" "$med_peak" "$best_wall" - >> "$rows"
    fi
    measure "1 thread" "$build/$prog" "$data" "$@" --threads=1
    local one=$med_wall
    printf '%s|%s|%s|%s|%s|%s|%s|%s\n' "$name" "1 thread" "$bytes" "$lines" "$med_wall" "$med_peak" "$best_wall" - >> "$rows"
    measure "cores" "$build/$prog" "$data" "$@"
    # the status file of the last run: NNNNN.INF, or the batch number's in database mode
    errors=$(sed -n 's/^NumberOfErrors=//p' "$(ls -t "$work"/*.INF 2>/dev/null | head -n 1)" 2>/dev/null | tr -d '\r')
    rm -f "$work"/*.INF
    printf '%s|%s|%s|%s|%s|%s|%s|%s\n' "$name" "cores" "$bytes" "$lines" "$med_wall" "$med_peak" "$best_wall" "$one" >> "$rows"
    local written=0 files=0 sizes=() out size
    while read -r out size; do
        [ -n "$out" ] && [ "$size" -gt 0 ] || continue
        sizes+=("floor.$out" "$size")
        written=$((written + size))
        files=$((files + 1))
    done <<< "$outputs"
    if [ "$written" -ge 1000000 ]; then
        measure write "$build/bench/bench_write_floor" "${sizes[@]}"
        printf '%s|%s|%s|%s|%s|%s|%s|%s\n' "  outputs ($((written / 1000000)) MB, $files files)" "write" "$written" "$lines" "$med_wall" "$med_peak" - - >> "$rows"
    fi
    measure cat cat "$floor"
    printf '%s|%s|%s|%s|%s|%s|%s|%s\n' "  $(basename "$floor") ($((bytes / 1000000)) MB, $lines lines)" "cat" "$bytes" "$lines" "$med_wall" "$med_peak" - - >> "$rows"
    measure "wc -l" wc -l "$floor"
    printf '%s|%s|%s|%s|%s|%s|%s|%s\n' "" "wc -l" "$bytes" "$lines" "$med_wall" "$med_peak" - "${errors:--}" >> "$rows"
}

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== $runs runs per command, $cores processors, load average $load_start"

bench_case "71040 clean, fixed length" contract_clean.txt contract_clean.txt 71040 -tf -q
bench_case "71040 clean, comma separated" contract_clean.csv contract_clean.csv 71040 -q
bench_case "71030 clean, comma separated" person_clean.csv person_clean.csv 71030 -q
bench_case "71040 error-heavy, -e0" contract_errors.csv contract_errors.csv 71040 -q -e0
bench_case "71040 database mode, clean" contract_clean.csv contract_clean.csv 71040 -f42 -odb.out
bench_case "71040 database mode, error-heavy, -e0" contract_errors.csv contract_errors.csv 71040 -f42 -odb.out -e0
bench_case "start-up: 1 line, 1.8M postcodes" one_line.csv postcode.csv 71040 -q
bench_case "71040 1,000 lines, comma separated" thousand.csv thousand.csv 71040 -q

load_end=$(cut -d' ' -f1-3 /proc/loadavg)

{
    echo
    echo "Benchmark $(date '+%Y-%m-%d %H:%M'), median of $runs runs, $cores processors; load average $load_start at start, $load_end at end"
    echo "\"1 thread\": --threads=1; \"cores\": without the switch (a file of 8 MB or more on every core); \"x 1 thread\": the one thread's median over this one."
    echo "Start-up row: lines and MB are those of postcode.csv, which the program loads before its one data line."
    echo "\"write\": the files the run on every core left, of the same sizes, written from memory (bench_write_floor); its MB/s are of those bytes; \"x write\": every core's run over it."
    awk -F'|' '
    function rate(n, t) { return t > 0 ? n / t : 0 }
    function mb(kb) { return kb == "-" ? "-" : sprintf("%.1f", kb / 1024) }
    BEGIN {
        printf "\n%-46s %-8s %9s %9s %7s %8s %10s %7s %7s %9s %8s %9s %7s\n", "case", "tool", "median s", "Mlines/s", "MB/s", "peak MB", "x 1 thread", "x cat", "x wc", "errors", "best s", "best Ml/s", "x write"
    }
    # A case: its program rows, then cat and wc -l, which the x columns of
    # the program rows are worked out from.
    {
        row[++n] = $0
        if ($2 != "wc -l") next
        for (i = 1; i <= n; ++i) {
            split(row[i], f, "|")
            if (f[2] == "cat") cat = f[5]
            if (f[2] == "wc -l") { wc = f[5]; errors = f[8] }
            if (f[2] == "write") written = f[5]
        }
        for (i = 1; i <= n; ++i) {
            split(row[i], f, "|")
            name = f[1]; tool = f[2]; bytes = f[3]; lines = f[4]; t = f[5]
            if (tool == "write") {
                printf "%-46s %-8s %9.3f %9s %7.0f %8s\n", name, tool, t, "-", rate(bytes, t) / 1e6, mb(f[6])
                continue
            }
            if (tool == "cat" || tool == "wc -l") {
                printf "%-46s %-8s %9.3f %9.2f %7.0f %8s\n", name, tool, t, rate(lines, t) / 1e6, rate(bytes, t) / 1e6, mb(f[6])
                continue
            }
            speedup = f[8] == "-" ? "" : sprintf("%.1f", f[8] / (t > 0 ? t : 1e-9))
            over_write = tool == "cores" && written != "" ? sprintf("%.1f", t / (written > 0 ? written : 1e-9)) : ""
            printf "%-46s %-8s %9.3f %9.2f %7.0f %8s %10s %7.1f %7.1f %9s %8.3f %9.2f %7s\n", name, tool, t, rate(lines, t) / 1e6, rate(bytes, t) / 1e6, mb(f[6]), speedup, t / (cat > 0 ? cat : 1e-9), t / (wc > 0 ? wc : 1e-9), tool == "cores" ? errors : "", f[7], rate(lines, f[7]) / 1e6, over_write
        }
        n = 0
        written = ""
    }' "$rows"
} | tee "$results"
