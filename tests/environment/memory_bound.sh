#!/usr/bin/env bash
# Memory on several threads stays bounded whatever the data file's size and
# its number of errors: the peak resident memory of a run on a file and on
# one four times longer stays within one thread's, 64 MB and 4 MB a thread
# (with -v, which writes about twenty times the file's size), and a reader
# of the error file that reads slowly holds the threads back rather than
# letting their memory grow.  The big outputs go to /dev/null (the error
# file is a link to it) or that reader.
#   bash memory_bound.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
if grep -q -a -e AddressSanitizer -e __asan_init -e ThreadSanitizer -e __tsan_init "$build/71040"; then
  echo "sanitizer build: passed over"
  exit 0
fi
if ! /usr/bin/time -f %M -o /dev/null true 2>/dev/null; then
  echo "GNU time is missing: passed over"
  exit 77
fi
command -v python3 >/dev/null || { echo "python3 is missing: passed over"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work=$scratch/work
mkdir -p "$work"
cp "$build"/data/*.csv "$build"/data/*.bin "$work/"
ln -s /dev/null "$work/71040.err"
# The sample's lines over and over: 12 MB, and 48 MB.
sample=$build/data/samples/contract_sample.csv
awk -v want=$((12 << 20)) '{ line[NR] = $0 } END { while (size < want) for (i = 1; i <= NR && size < want; ++i) { print line[i]; size += length(line[i]) + 1 } }' \
  "$sample" >"$work/short.csv"
for i in 1 2 3 4; do cat "$work/short.csv"; done >"$work/long.csv"
fail=0

# peak ERR COMMAND...: runs it in the working folder, its standard error to
# ERR; prints its peak resident memory in KB.
peak() {
  local err=$1
  shift
  (cd "$work" && /usr/bin/time -f %M -o "$scratch/peak" "$@" </dev/null >/dev/null 2>"$err") || true
  tail -n 1 "$scratch/peak"
}

# The bound: what one thread takes, plus 64 MB, plus 4 MB a thread.  A
# short run may end before the parts fill their room and take less, so the
# runs are held to the bound, not to each other.
one=$(peak /dev/null "$build/71040" short.csv -v -e0 --threads=1)
short=$(peak /dev/null "$build/71040" short.csv -v -e0 --threads=4)
long=$(peak /dev/null "$build/71040" long.csv -v -e0 --threads=4)
bound=$((one + 64 * 1024 + 4 * 4096))
echo "-v: $one KB on one thread; on 4 threads $short KB for 12 MB, $long KB for 48 MB (bound $bound KB)"
if [ "$short" -gt "$bound" ] || [ "$long" -gt "$bound" ]; then
  echo "--- a run on 4 threads took more than the bound"
  fail=1
fi

# An error file that a reader takes 64 KB a millisecond (at most 60 MB a
# second): -v on 6 MB of the file writes some 120 MB to it, far more than
# two threads may hold (two parts of 4 MB each).
head -c $((6 << 20)) "$work/short.csv" >"$work/six.csv"
fast=$(peak /dev/null "$build/71040" six.csv -v -e0 --threads=2)
rm "$work/71040.err"
mkfifo "$work/71040.err"
python3 -c 'import sys, time
while sys.stdin.buffer.read(65536):
    time.sleep(0.001)' <"$work/71040.err" &
slow=$(peak /dev/null "$build/71040" six.csv -v -e0 --threads=2)
wait
echo "-v on 2 threads: $fast KB, $slow KB with a slow reader of the error file"
if [ "$slow" -gt $((fast + 24 * 1024)) ]; then
  echo "--- the slow reader let the memory grow"
  fail=1
fi
exit $fail
