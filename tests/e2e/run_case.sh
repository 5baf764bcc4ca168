#!/usr/bin/env bash
# Runs one end-to-end case folder and compares every output byte for byte.
#
# A case folder holds:
#   cmd         the command line, in shell words; the first word is 71040 or
#               71030 (found on PATH, so the program name is the bare word)
#   in/         files put into the working folder before the run
#   parent/     files put into the folder above it (the default lookup folder)
#   setup       optional shell script run in the working folder before the run
#   stdin       optional standard input (otherwise /dev/null)
#   expected/stdout, expected/stderr
#               what the program writes there; a missing file means "nothing"
#               (an empty file named stdout.any or stderr.any: not compared)
#   expected/status
#               the exit status (a number); missing means 1
#   expected/files/NAME
#               a file the run must leave in the working folder, byte for byte
#   expected/absent
#               names (one per line) of files the run must not leave
#   check       optional shell script run in the working folder after the run
#               (exit non-zero to fail)
# A run that happens to cross a second boundary may report 1 second elapsed:
# only then are the elapsed-time figures left out of the comparison.
set -u
case_dir=$1
build_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work=$scratch/up/work
mkdir -p "$work" "$scratch/bin"
cp "$build_dir/71040" "$build_dir/71030" "$scratch/bin/"
[ -d "$case_dir/in" ] && cp -a "$case_dir/in/." "$work/"
[ -d "$case_dir/parent" ] && cp -a "$case_dir/parent/." "$scratch/up/"
cd "$work" || exit 2
if [ -f "$case_dir/setup" ]; then
  BUILD_DIR=$build_dir CASE_DIR=$case_dir bash "$case_dir/setup" || { echo "setup failed"; exit 1; }
fi
cmdline=$(cat "$case_dir/cmd")
eval "set -- $cmdline"
input=/dev/null
[ -f "$case_dir/stdin" ] && input=$case_dir/stdin
PATH="$scratch/bin:$PATH" "$@" <"$input" >"$scratch/stdout" 2>"$scratch/stderr"
status=$?

fail=0
elapsed_nonzero=0
if grep -qE '^[1-9][0-9]* seconds elapsed' "$scratch/stdout" 2>/dev/null ||
   grep -qaE '^SecondsElapsed=[1-9]' "$work"/*.INF 2>/dev/null; then
  elapsed_nonzero=1
fi
normalize() {
  sed -E -e 's/^[0-9]+ seconds elapsed\. [0-9]+ records\/second\./N seconds elapsed. N records\/second./' \
         -e 's/^(SecondsElapsed|SecondsPerRecord)=[0-9]+/\1=N/' "$1"
}
same() {  # expected actual label
  if cmp -s "$1" "$2"; then return 0; fi
  if [ $elapsed_nonzero = 1 ] && cmp -s <(normalize "$1") <(normalize "$2"); then return 0; fi
  echo "--- $3 differs (expected, then actual; cat -A):"
  diff <(cat -A "$1") <(cat -A "$2") | head -40
  return 1
}
for stream in stdout stderr; do
  [ -f "$case_dir/expected/$stream.any" ] && continue
  exp=$case_dir/expected/$stream
  [ -f "$exp" ] || exp=/dev/null
  same "$exp" "$scratch/$stream" "$stream" || fail=1
done
want_status=1
[ -f "$case_dir/expected/status" ] && want_status=$(tr -d ' \n' <"$case_dir/expected/status")
if [ "$status" != "$want_status" ]; then
  echo "--- exit status $status, expected $want_status"
  fail=1
fi
if [ -d "$case_dir/expected/files" ]; then
  for f in "$case_dir/expected/files"/*; do
    name=$(basename "$f")
    if [ ! -f "$work/$name" ]; then
      echo "--- $name was not written"
      fail=1
    else
      same "$f" "$work/$name" "$name" || fail=1
    fi
  done
fi
if [ -f "$case_dir/expected/absent" ]; then
  while read -r name; do
    [ -n "$name" ] || continue
    if [ -e "$work/$name" ]; then echo "--- $name should not exist"; fail=1; fi
  done <"$case_dir/expected/absent"
fi
if [ -f "$case_dir/check" ]; then
  BUILD_DIR=$build_dir CASE_DIR=$case_dir bash "$case_dir/check" || { echo "--- check failed"; fail=1; }
fi
exit $fail
