#!/usr/bin/env bash
# A run whose console or report stream is a pipe that its reader has closed:
# the writes fail as writes to a full disk fail, and the run tells so; it is
# never ended by the signal of the broken pipe.
# - Database mode, standard error being the report stream: internal error 5,
#   exit status 5, Flags/InternalError=IERR_FOUTPUT in the status file.
# - A normal run, standard output (the console) to such a pipe: the run goes
#   on to its end, and its error file is the same as that of a run whose
#   console is /dev/null.
# The data file is the contract sample a thousand times over (ten errors in
# every thirty lines), with the data files shipped beside the programs, so
# that the outputs outgrow a pipe's buffer.
#   bash reader_gone.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 2
fail=0
cp "$build"/data/71040va.csv "$build"/data/postcode.csv "$build"/data/subjcode.csv "$build"/data/71040.bin \
   "$build"/data/71040rl.csv .
for i in $(seq 1 1000); do cat "$build"/data/samples/contract_sample.csv; done >data.csv

"$build/71040" data.csv -f1 -oout.db -e0 2>&1 >/dev/null </dev/null | head -c 10 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" = 5 ] || { echo "database mode: exit status $status, expected 5"; fail=1; }
tr -d '\r' <00000001.INF | grep -q -x 'InternalError=IERR_FOUTPUT' ||
  { echo "database mode: no Flags/InternalError=IERR_FOUTPUT in 00000001.INF"; fail=1; }

"$build/71040" data.csv -e0 </dev/null >/dev/null 2>&1
cp 71040.err want.err
"$build/71040" data.csv -e0 </dev/null 2>/dev/null | head -c 10 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" = 0 ] || { echo "normal run: exit status $status, expected 0"; fail=1; }
cmp -s 71040.err want.err || { echo "normal run: the error file differs from the run with its console on /dev/null"; fail=1; }
exit $fail
