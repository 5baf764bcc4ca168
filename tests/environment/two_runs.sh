#!/usr/bin/env bash
# Two runs in one folder.  A run that would write a file that another running
# run is writing (the error file of a normal run; the -o file or a file of the
# batch in database mode) is refused before it changes any file: "Can't
# write: %s: another run is writing it" (not in database mode) and internal
# error 5.  Runs that write other files go on beside it.
#
# The first run reads its data file from a pipe that this script holds open,
# so it stays in its line loop, its files open, until the script writes its
# line and closes the pipe.  Every expected text is worked out from the
# message formats.
#   bash two_runs.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
first=
cleanup() {
  exec 3>&- 2>/dev/null
  [ -n "$first" ] && kill "$first" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# The runs work in work/; what the script keeps for itself lies beside it.
mkdir "$scratch/work" && cd "$scratch/work" || exit 2
fail=0
complain() { echo "--- $label: $*"; fail=1; }

# The input files: a valid-entries file of RECID and TERMS, empty code lists,
# an error text store of no texts and a rule text file of its heading only.
printf 'RECID,71040,Contract\nTERMS,1,Permanent\n' >71040va.csv
: >postcode.csv
: >subjcode.csv
printf '\0\0\0\0' >71040.bin
printf 'Rule,Field,Severity,Short,Message\n' >71040rl.csv
# One contract line whose TERMS (4) is not a valid entry: rule 29027.
line='71040,0001,1,0000000000011,C1,4,,,,,,,,,,,,,,,,,,,,,,,,,,'
printf '%s\n' "$line" >data.csv
only='-n -i1 -i6'

banner=$'VARN Record Validation Program\n71040.\nValidation Rules Version 1.3\nDate written: 2006-09-29 15:53:16\n'
refused() { printf "%sCan't write: %s: another run is writing it\n71040- Internal Error: #5\n" "$banner" "$1"; }
db_refused=$'00000000 #############    ### ######## 5      ####   #\n'

# The folder's files and their contents, but the pipe.
snapshot() {
  find . -mindepth 1 ! -name pipe | sort | while read -r f; do
    if [ -f "$f" ]; then echo "$f $(cksum <"$f")"; else echo "$f"; fi
  done
}

# start_first ARGS...: the held run, its data file the pipe; returns once it
# has written its opening status keys (its files are then open and locked).
start_first() {
  local status_file=$1
  shift
  rm -f pipe && mkfifo pipe
  exec 3<>pipe
  PATH="$build:$PATH" 71040 pipe "$@" </dev/null >../first.out 2>../first.err 3>&- &
  first=$!
  for _ in $(seq 300); do
    grep -q -a RulesVersion "$status_file" 2>/dev/null && return 0
    kill -0 "$first" 2>/dev/null || break
    sleep 0.1
  done
  complain "the first run did not get to its line loop"
  cat ../first.err
  exit 1
}

# finish_first: the line, then the end of the pipe; the first run's status.
finish_first() {
  printf '%s\n' "$line" >&3
  exec 3>&-
  wait "$first"
  first_status=$?
  first=
}

# second WANT_STATUS WANT_STDERR_FILE ARGS...: a run beside the first one.
second() {
  local want=$1 want_err=$2
  shift 2
  PATH="$build:$PATH" 71040 "$@" </dev/null >../out 2>../err 3>&-
  local got=$?
  [ "$got" = "$want" ] || complain "exit status $got, expected $want"
  cmp -s ../err "$want_err" || { complain "standard error differs:"; cat -A ../err; }
}

# ---- the first run is a normal run
label="normal run beside a normal run"
start_first 71040.INF $only
snapshot >../before
refused 71040.err >../want.err
second 255 ../want.err data.csv $only
[ "$(cat ../out)" = "Processing data file data.csv." ] || complain "standard output: $(cat ../out)"
snapshot >../after
cmp -s ../before ../after || { complain "the first run's files changed:"; diff ../before ../after; }

label="database mode with -o naming the error file"
printf '%s' "$db_refused" >../want.err
second 5 ../want.err data.csv -f1 -o71040.err $only
[ -s ../out ] && complain "standard output not empty"
snapshot >../after
cmp -s ../before ../after || { complain "files changed:"; diff ../before ../after; }

label="database mode beside a normal run"
db_line() { printf '%011d%011d%-16s%03d%-8s%06d%04d%-40s\n' "$1" 1 0000000000011 6 TERMS 29027 99 4; }
db_line 2 >../want.err
second 0 ../want.err data.csv -f2 -ob.db $only
tr -d '\r' <00000002.INF | grep -q -x 'ExitCode=0' || complain "00000002.INF lacks ExitCode=0"

label="the normal run, held beside them"
finish_first
[ "$first_status" = 0 ] || complain "exit status $first_status, expected 0"
printf '\r\n\r\n%-8s %-16s %-3s %-8s %-6s %-4s  %s\r\n' Record ID Fld Abbrev Error Sev. Data >../want.err
printf '%08d %-16s %03d %-8s %06d %04d %s <%s>        %s        %s\r\n' \
  1 0000000000011 6 TERMS 29027 99 '' 4 '    ' '    ' >>../want.err
cmp -s 71040.err ../want.err || { complain "71040.err differs:"; cat -A 71040.err; }
for key in NumberOfRecords=1 NumberOfErrors=1 Arg001=pipe nArgs=5; do
  tr -d '\r' <71040.INF | grep -q -x "$key" || complain "71040.INF lacks $key"
done
rm -f 71040.err 71040.INF 0000000* b.db

# ---- the first run is in database mode, batch 1
label="database mode, the same batch"
start_first 00000001.INF -f1 -oa.db $only
snapshot >../before
printf '%s' "$db_refused" >../want.err
second 5 ../want.err data.csv -f1 -ob.db $only
[ -e b.db ] && complain "b.db was left"
snapshot >../after
cmp -s ../before ../after || { complain "the first run's files changed:"; diff ../before ../after; }

label="database mode, another batch, the same -o file"
second 5 ../want.err data.csv -f2 -oa.db $only
snapshot >../after
cmp -s ../before ../after || { complain "files changed:"; diff ../before ../after; }

label="database mode, another batch and -o file"
db_line 3 >../want.err
second 0 ../want.err data.csv -f3 -oc.db $only
tr -d '\r' <00000003.INF | grep -q -x 'ExitCode=0' || complain "00000003.INF lacks ExitCode=0"

label="a normal run beside database mode"
printf '%s' "$banner" >../want.err
second 0 ../want.err data.csv $only

label="database mode, held beside them"
finish_first
[ "$first_status" = 0 ] || complain "exit status $first_status, expected 0"
tr -d '\r' <00000001.INF | grep -q -x 'ExitCode=0' || complain "00000001.INF lacks ExitCode=0"
tr -d '\r' <00000001.INF | grep -q -x 'Arg001=pipe' || complain "00000001.INF lacks Arg001=pipe"
[ "$(wc -l <a.db)" = 1 ] || complain "a.db holds $(wc -l <a.db) lines, expected 1"
rm -f 71040.err 71040.INF 0000000* ./*.db

# ---- a device is no file of a run's own: two runs may write /dev/null
label="database mode, -o/dev/null beside -o/dev/null"
start_first 00000001.INF -f1 -o/dev/null $only
db_line 2 >../want.err
second 0 ../want.err data.csv -f2 -o/dev/null $only
finish_first
[ "$first_status" = 0 ] || complain "the first run's exit status $first_status, expected 0"
exit $fail
