#!/usr/bin/env bash
# Runs under a limit on the address space (ulimit -v), from too little to
# enough, in steps.  Every run that starts at all ends either as the same run
# without a limit does, or as a run out of memory:
#   normal run:    a first part of the run's standard output; its standard
#                  error up to the banner, at most one line of the loader's
#                  ("Failed allocating %u bytes." and the like), then
#                  "71040- Internal Error: #6"; exit status -1;
#   database mode: the filler line of internal error 6 on standard error,
#                  exit status 6, and Flags/InternalError=IERR_MEMORY in the
#                  status file;
# never a signal, "terminate called", std::bad_alloc, or the message of
# another fault ("Can't read: postcode.csv" for memory that ran out).  The big
# inputs of each case make the limit bite at the place the case names, and
# some step of the case must fail there.  Sanitizer builds reserve far more
# address space than any of these limits and are passed over.
#   bash memory_limit.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
if grep -q -a -e AddressSanitizer -e __asan_init "$build/71040"; then
  echo "sanitizer build: passed over"
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work=$scratch/work
mkdir -p "$work" "$scratch/big"
fail=0
complain() { echo "--- $label: $*"; fail=1; }

# The big inputs.  The sample's institution is 0012, so its control file is
# 0012_040.ctl: 5.4 MB of keys.  300,000 postcodes of 11 characters.  An error
# text store of 200,000 empty texts (7.2 MB): the count 200000 (0x00030D40),
# then the rule numbers and the texts, all zero bytes.
awk 'BEGIN { print "[Contact]"; for (i = 0; i < 100000; i++) printf "K%06d=%045d\n", i, 0 }' \
  >"$scratch/big/0012_040.ctl"
awk 'BEGIN { for (i = 0; i < 300000; i++) printf "P,PC%07dXX,x\n", i }' >"$scratch/big/postcode.csv"
{ printf '\0\3\r@'; head -c $((200000 * 36)) /dev/zero; } >"$scratch/big/71040.bin"

# fresh BIG_FILES...: the working folder with the program's data files, the
# sample, and the named big inputs in place of the small ones.
fresh() {
  rm -rf "$work" && mkdir -p "$work"
  cp "$build"/data/*.csv "$build"/data/*.bin "$build"/data/samples/contract_sample.csv "$work/"
  for f in "$@"; do cp "$scratch/big/$f" "$work/"; done
}

# One run in the working folder, under the limit (KB) when one is given.
# Leaves $scratch/out, $scratch/err and $status.
run() {
  local limit=$1
  shift
  (cd "$work" && if [ -n "$limit" ]; then ulimit -v "$limit"; fi
   exec "$build/71040" "$@" </dev/null >"$scratch/out" 2>"$scratch/err")
  status=$?
}

normalize() { sed -E 's/^[0-9]+ seconds elapsed\. [0-9]+ records\/second\./N seconds elapsed./' "$1"; }
# $1 holds the first bytes of $2.
first_part() {
  local a b
  a=$(normalize "$1" | od -An -v -tx1 | tr -d ' \n')
  b=$(normalize "$2" | od -An -v -tx1 | tr -d ' \n')
  [ "${b#"$a"}" != "$b" ] || [ -z "$a" ]
}

banner="VARN Record Validation Program
$build/71040.
Validation Rules Version 1.3
Date written: 2006-09-29 15:53:16"
loader_lines='^(Failed allocating [0-9]+ bytes\.|Failed reallocating [0-9]+ bytes\.|stralloc Failed allocating [0-9]+ bytes\.|Failed reallocating [0-9]+ bytes on Cleanup\.)$'
db_filler='^[0-9]{8} #############    ### ######## 6      ####   #$'

# The outcome of a run under a limit against the run without one: "enough",
# "memory" (ran out, as told above), "unstarted" (the system could not load
# the program), or a complaint.
outcome() {
  local mode=$1
  # (The system's loader ends a program it cannot load with status 127.)
  if [ "$status" = 127 ] && ! grep -q -e '^VARN' -e '#############' "$scratch/err"; then
    echo unstarted
    return
  fi
  if [ "$status" = "$ref_status" ] && cmp -s <(normalize "$scratch/out") <(normalize "$scratch/ref_out") &&
     cmp -s "$scratch/err" "$scratch/ref_err"; then
    echo enough
    return
  fi
  first_part "$scratch/out" "$scratch/ref_out" || { echo "standard output is not a first part of the run's"; return; }
  if [ "$mode" = database ]; then
    [ "$status" = 6 ] || { echo "exit status $status"; return; }
    grep -q -E -x "$db_filler" "$scratch/err" && [ "$(wc -l <"$scratch/err")" = 1 ] ||
      { echo "standard error: $(head -c 300 "$scratch/err")"; return; }
    tr -d '\r' <"$work/00000042.INF" 2>/dev/null | grep -q -x 'InternalError=IERR_MEMORY' ||
      { echo "00000042.INF lacks InternalError=IERR_MEMORY"; return; }
  else
    [ "$status" = 255 ] || { echo "exit status $status"; return; }
    local lines told
    lines=$(wc -l <"$scratch/err")
    [ "$(head -n 4 "$scratch/err")" = "$banner" ] || { echo "standard error: $(head -c 300 "$scratch/err")"; return; }
    [ "$(tail -n 1 "$scratch/err")" = "$build/71040- Internal Error: #6" ] ||
      { echo "standard error: $(tail -n 3 "$scratch/err")"; return; }
    told=$(sed -n '5,$p' "$scratch/err" | sed '$d')
    if [ "$lines" -gt 6 ] || { [ -n "$told" ] && ! grep -q -E "$loader_lines" <<<"$told"; }; then
      echo "standard error: $(tail -n 3 "$scratch/err")"
      return
    fi
  fi
  echo memory
}

# sweep NAME MODE PLACE BIG_FILES -- ARGS...: the case's runs, in steps of
# 512 KB from 4 MB up to the first limit that is enough.  PLACE: a text that
# standard output holds, and a text it lacks, where the limit is to bite
# ("" for none).
sweep() {
  local name=$1 mode=$2 after=$3 before=$4
  shift 4
  local files=()
  while [ "$1" != -- ]; do files+=("$1"); shift; done
  shift
  label="$name, no limit"
  fresh "${files[@]}"
  run "" "$@"
  cp "$scratch/out" "$scratch/ref_out"
  cp "$scratch/err" "$scratch/ref_err"
  ref_status=$status
  [ "$ref_status" = 0 ] || { complain "exit status $ref_status, expected 0"; return; }
  local limit bitten=0 failed=0 got
  for ((limit = 4096; limit <= 1048576; limit += 512)); do
    label="$name, ulimit -v $limit"
    fresh "${files[@]}"
    run "$limit" "$@"
    got=$(outcome "$mode")
    case $got in
      enough) break ;;
      unstarted) ;;
      memory)
        failed=$((failed + 1))
        if { [ -z "$after" ] || grep -q -F "$after" "$scratch/out"; } &&
           { [ -z "$before" ] || ! grep -q -F "$before" "$scratch/out"; }; then
          bitten=$((bitten + 1))
        fi ;;
      *) complain "$got" ;;
    esac
  done
  label=$name
  echo "$name: enough from $limit KB; $failed runs out of memory, $bitten of them at the place"
  [ "$got" = enough ] || complain "no limit up to 1 GB was enough"
  [ $failed -gt 0 ] || complain "no run ran out of memory"
  [ $bitten -gt 0 ] || complain "no run ran out of memory after \"$after\"${before:+ and before \"$before\"}"
}

sweep "control file" normal "Warnings in 71040.err" "" 0012_040.ctl -- contract_sample.csv -c -q
sweep "postcodes" normal "Loading POSTCODEs" "Finished Reading" postcode.csv -- contract_sample.csv -q
sweep "error texts" normal "Error Strings..." "Done reading" 71040.bin -- contract_sample.csv -x -q
sweep "database mode" database "" "" postcode.csv -- contract_sample.csv -f42 -odb.out
exit $fail
