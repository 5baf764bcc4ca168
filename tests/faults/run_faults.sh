#!/usr/bin/env bash
# Runs one case folder's whole run with the fault seam at every write: the
# program built with the seam (71040_faults) is run once cleanly, then again
# with its n-th write, flush, sync, close, rename or creation of a temporary
# file failing, for n = 1, 2, ... until a run passes them all; first with
# only the n-th failing, then with every one from the n-th on failing (a full
# disk).
#
# Last, the run is killed just before its n-th operation, n = 1, 2, ...,
# and run again in the folder it left (see the kills below).
#
# A case folder holds:
#   cmd, in/, setup, expected/stdout, expected/stderr, expected/status,
#   expected/files/NAME
#               as an end-to-end case (tests/e2e/run_case.sh): the clean run
#   keyed       one line per keyed file: its name, then every state it may be
#               left in by a failed or killed run: "absent" or a file of the
#               case folder
#   reports     the names of the report files, one per line
#   failure     the exit status of a failed run on its first line; on each
#               further line, a line that may end standard error
# A failed run must write "Can't write: NAME" on standard error with the
# name of the file the seam failed, after a first part of the clean run's
# standard error and before one of the lines of `failure`; it must end with
# that exit status, write a first part of the clean run's standard output,
# leave each keyed file in one of its states and no file that the clean run
# does not leave.  Every keyed and report file must be failed at some n.
set -u
case_dir=$(cd "$1" && pwd)
build_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
cp "$build_dir/71040_faults" "$scratch/bin/71040"
eval "words=($(cat "$case_dir/cmd"))"
work=$scratch/work
fail=0

# One run in a fresh working folder; the fault choice comes from the caller's
# environment.  Leaves $scratch/stdout, $scratch/stderr and $status.
run_program() {
  rm -rf "$work" && mkdir -p "$work"
  cp -a "$case_dir/in/." "$work/"
  (cd "$work" && if [ -f "$case_dir/setup" ]; then bash "$case_dir/setup"; fi) || { echo "setup failed"; exit 1; }
  run_again
}
# The same run in the working folder as the last run left it.
run_again() {
  (cd "$work" && PATH="$scratch/bin:$PATH" "${words[@]}" </dev/null >"$scratch/stdout" 2>"$scratch/stderr")
  status=$?
}

# A run that crosses a second boundary reports 1 second elapsed.
normalize() {
  sed -E -e 's/^[0-9]+ seconds elapsed\. [0-9]+ records\/second\./N seconds elapsed. N records\/second./' \
         -e 's/^(SecondsElapsed|SecondsPerRecord)=[0-9]+/\1=N/' "$1"
}
same() { cmp -s "$1" "$2" || cmp -s <(normalize "$1") <(normalize "$2"); }
# $1 holds the first bytes of $2.
first_part() {
  local a b
  a=$(normalize "$1" | od -An -v -tx1 | tr -d ' \n')
  b=$(normalize "$2" | od -An -v -tx1 | tr -d ' \n')
  [ "${b#"$a"}" != "$b" ] || [ -z "$a" ]
}
complain() { echo "--- $label: $*"; fail=1; }
listing() { (cd "$work" && find . -mindepth 1 | sort); }

# Each keyed file is in one of its states.
check_keyed_states() {
  local keyed states state ok
  while read -r keyed states; do
    [ -n "$keyed" ] || continue
    ok=0
    for state in $states; do
      if [ "$state" = absent ]; then
        [ -e "$work/$keyed" ] || ok=1
      elif [ -f "$work/$keyed" ] && same "$case_dir/$state" "$work/$keyed"; then
        ok=1
      fi
    done
    [ $ok = 1 ] || { complain "$keyed is in none of its states"; cat -A "$work/$keyed" 2>&1 | head -20; }
  done <"$case_dir/keyed"
}

expect_stream() {  # name expected-file
  local exp=$2
  [ -f "$exp" ] || exp=/dev/null
  same "$exp" "$scratch/$1" || { complain "$1 differs"; diff <(cat -A "$exp") <(cat -A "$scratch/$1") | head -20; }
}

# The clean run.
label="clean run"
unset VARN_FAULT_AT VARN_FAULT_FROM
export VARN_FAULT_LOG=$scratch/log
rm -f "$VARN_FAULT_LOG"
run_program
want_status=1
[ -f "$case_dir/expected/status" ] && want_status=$(tr -d ' \n' <"$case_dir/expected/status")
[ "$status" = "$want_status" ] || complain "exit status $status, expected $want_status"
expect_stream stdout "$case_dir/expected/stdout"
expect_stream stderr "$case_dir/expected/stderr"
for f in "$case_dir/expected/files"/*; do
  same "$f" "$work/$(basename "$f")" || complain "$(basename "$f") differs"
done
cp "$scratch/stdout" "$scratch/clean_stdout"
cp "$scratch/stderr" "$scratch/clean_stderr"
listing >"$scratch/clean_listing"
while read -r name _; do
  [ -n "$name" ] || continue
  leftover=$(cd "$work" && ls -d "$name".* 2>/dev/null)
  [ -z "$leftover" ] || complain "temporary file left: $leftover"
done <"$case_dir/keyed"

fail_status=$(head -n 1 "$case_dir/failure")
hit=" "
for from in 0 1; do
  n=1
  while :; do
    label="fault at $n$([ $from = 1 ] && echo ' and after')"
    rm -f "$VARN_FAULT_LOG"
    VARN_FAULT_AT=$n VARN_FAULT_FROM=$from run_program
    if [ ! -s "$VARN_FAULT_LOG" ]; then
      # Past the last write: the clean run again.
      [ "$status" = "$want_status" ] || complain "exit status $status, expected $want_status"
      same "$scratch/clean_stdout" "$scratch/stdout" || complain "stdout differs from the clean run"
      same "$scratch/clean_stderr" "$scratch/stderr" || complain "stderr differs from the clean run"
      break
    fi
    name=$(head -n 1 "$VARN_FAULT_LOG")
    hit="$hit$name "
    [ "$status" = "$fail_status" ] || complain "exit status $status, expected $fail_status"
    first_part "$scratch/stdout" "$scratch/clean_stdout" || complain "stdout is not a first part of the clean run's"
    # Standard error: k lines of the clean run's, the message, a last line.
    found=0
    lines=$(wc -l <"$scratch/clean_stderr")
    for ((k = 0; k <= lines && !found; k++)); do
      while IFS= read -r last; do
        { head -n "$k" "$scratch/clean_stderr"; printf "Can't write: %s\n%s\n" "$name" "$last"; } >"$scratch/want"
        if cmp -s "$scratch/want" "$scratch/stderr"; then found=1; break; fi
      done < <(tail -n +2 "$case_dir/failure")
    done
    [ $found = 1 ] || { complain "stderr is not the failure's"; cat -A "$scratch/stderr" | tail -4; }
    check_keyed_states
    extra=$(comm -13 "$scratch/clean_listing" <(listing))
    [ -z "$extra" ] || complain "files the clean run does not leave: $extra"
    n=$((n + 1))
    if [ $n -gt 500 ]; then complain "the run never gets past the seam"; break; fi
  done
done

# Kills: the run killed just before its n-th operation, as a kill -9 from
# outside at that moment would; each keyed file is then old or new.  The
# next run in the same folder ends as the clean run does and leaves no file
# that the clean run does not leave: the killed run's temporary is gone.
n=1
while :; do
  label="kill before $n"
  VARN_FAULT_KILL=$n run_program
  if [ "$status" != 137 ]; then
    # Past the last operation: the clean run again.
    [ "$status" = "$want_status" ] || complain "exit status $status, expected $want_status"
    break
  fi
  check_keyed_states
  label="the run after the kill before $n"
  run_again
  [ "$status" = "$want_status" ] || complain "exit status $status, expected $want_status"
  extra=$(comm -13 "$scratch/clean_listing" <(listing))
  [ -z "$extra" ] || complain "files the clean run does not leave: $extra"
  n=$((n + 1))
  if [ $n -gt 500 ]; then complain "the run is never past the seam"; break; fi
done
[ $n -gt 1 ] || complain "no kill landed"

label="coverage"
while read -r name _; do
  [ -n "$name" ] || continue
  case "$hit" in *" $name "*) ;; *) complain "no write of $name failed";; esac
done < <(cat "$case_dir/keyed" "$case_dir/reports")
exit $fail
