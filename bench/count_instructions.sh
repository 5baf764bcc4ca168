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

# instructions FILE PROGRAM SWITCHES...: what callgrind counts for one run.
instructions() {
    local file=$1 prog=$2
    shift 2
    (cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null \
        "$build/$prog" "$file" "$@" > /dev/null 2> callgrind.log < /dev/null) || true
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.log"
}

# count NAME INPUT PROGRAM SWITCHES...
count() {
    local name=$1 input=$2
    shift 2
    local ext=${input##*.}
    head -n "$lines" "$inputs/$input" > "$work/many.$ext"
    head -n 1 "$inputs/$input" > "$work/one.$ext"
    local many one threads
    many=$(instructions "many.$ext" "$@" --threads=1)
    one=$(instructions "one.$ext" "$@" --threads=1)
    rm -f "$work"/*.err "$work"/db.out "$work"/0*
    threads=$(instructions "many.$ext" "$@" --threads=4)
    rm -f "$work"/*.err "$work"/db.out "$work"/0*
    if [ -z "$many" ] || [ -z "$one" ] || [ -z "$threads" ]; then
        printf '%-40s %8s  (a run failed: see callgrind.log)\n' "$name" -
        return
    fi
    printf '%-40s %8d %10d\n' "$name" $(((many - one) / (lines - 1))) $(((threads - one) / (lines - 1)))
}

printf '%-40s %8s %10s\n' "case ($lines lines)" "per line" "4 threads"
count "71040 clean, fixed length" contract_clean.txt 71040 -tf -q
count "71040 clean, comma separated" contract_clean.csv 71040 -q
count "71030 clean, comma separated" person_clean.csv 71030 -q
count "71040 error-heavy, -e0" contract_errors.csv 71040 -q -e0
count "71040 database mode, clean" contract_clean.csv 71040 -f42 -odb.out
count "71040 database mode, error-heavy, -e0" contract_errors.csv 71040 -f42 -odb.out -e0
