#!/usr/bin/env bash
# Instructions per data line of every benchmark case, start-up left out:
# callgrind counts a run on the first LINES lines of the case's input and a
# run on its first line only; the difference divided by LINES - 1 is the
# figure.  Instruction counts repeat from run to run, unlike wall times.
#
#   bash bench/count_instructions.sh BUILD_DIR [INPUTS_DIR]
#
# INPUTS_DIR holds the generated inputs (default: those of bench/run_bench.sh,
# out/bench/inputs-20060731-1000000); COUNT_LINES sets LINES (default 100000).
# The runs are on one thread (--threads=1); the column "4 threads" counts
# the same run on four worker threads (--threads=4), every thread's
# instructions together: what the threads cost beyond the one thread's work.
set -eu
export LC_ALL=C

build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
inputs=$(cd "${2:-$root/out/bench/inputs-20060731-1000000}" && pwd)
lines=${COUNT_LINES:-100000}
command -v valgrind > /dev/null || { echo "valgrind is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in postcode.csv subjcode.csv 71040va.csv 71030va.csv; do ln -s "$inputs/$f" "$work/$f"; done
for f in 71040rl.csv 71030rl.csv 71040.bin 71030.bin; do cp "$build/data/$f" "$work/"; done

# instructions FILE PROGRAM SWITCHES...: what callgrind counts for one run;
# the instructions of the digest's plain rounds (sha256_blocks_plain, which
# the processor callgrind offers takes: it has no SHA instructions) are left
# in $work/rounds.
instructions() {
    local file=$1 prog=$2
    shift 2
    (cd "$work" && valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
        "$build/$prog" "$file" "$@" > /dev/null 2> callgrind.log < /dev/null) || true
    callgrind_annotate "$work/callgrind.out" 2> /dev/null |
        sed -n 's/^ *\([0-9,]*\) .*sha256_blocks_plain.*/\1/p' | tr -d , > "$work/rounds"
    rm -f "$work/callgrind.out"
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.log"
}

# count NAME INPUT PROGRAM SWITCHES...
count() {
    local name=$1 input=$2
    shift 2
    local ext=${input##*.}
    head -n "$lines" "$inputs/$input" > "$work/many.$ext"
    head -n 1 "$inputs/$input" > "$work/one.$ext"
    local many one threads many_rounds one_rounds
    many=$(instructions "many.$ext" "$@" --threads=1)
    many_rounds=$(cat "$work/rounds")
    one=$(instructions "one.$ext" "$@" --threads=1)
    one_rounds=$(cat "$work/rounds")
    rm -f "$work"/*.err "$work"/db.out "$work"/0* "$work"/report.json "$work"/report.sarif
    threads=$(instructions "many.$ext" "$@" --threads=4)
    rm -f "$work"/*.err "$work"/db.out "$work"/0* "$work"/report.json "$work"/report.sarif
    if [ -z "$many" ] || [ -z "$one" ] || [ -z "$threads" ]; then
        printf '%-40s %8s  (a run failed: see callgrind.log)\n' "$name" -
        return
    fi
    if [ -n "$many_rounds" ]; then
        printf '%-40s %8d %10d %8d\n' "$name" $(((many - one) / (lines - 1))) \
            $(((threads - one) / (lines - 1))) $(((many_rounds - ${one_rounds:-0}) / (lines - 1)))
    else
        printf '%-40s %8d %10d\n' "$name" $(((many - one) / (lines - 1))) $(((threads - one) / (lines - 1)))
    fi
}

# The third column, where there is one: of the one thread's figure, the
# digest's plain rounds.
printf '%-40s %8s %10s %8s\n' "case ($lines lines)" "per line" "4 threads" "rounds"
count "71040 clean, fixed length" contract_clean.txt 71040 -tf -q
count "71040 clean, comma separated" contract_clean.csv 71040 -q
count "71030 clean, comma separated" person_clean.csv 71030 -q
count "71040 error-heavy, -e0" contract_errors.csv 71040 -q -e0
count "71040 database mode, clean" contract_clean.csv 71040 -f42 -odb.out
count "71040 database mode, error-heavy, -e0" contract_errors.csv 71040 -f42 -odb.out -e0
# The machine reports: the same runs writing the JSON report (and the SARIF
# log), the data file's SHA-256 included.
count "71040 clean, comma separated, --json" contract_clean.csv 71040 -q --json=report.json
count "71040 error-heavy, -e0, --json" contract_errors.csv 71040 -q -e0 --json=report.json
count "71040 error-heavy, -e0, --json --sarif" contract_errors.csv 71040 -q -e0 --json=report.json --sarif=report.sarif
