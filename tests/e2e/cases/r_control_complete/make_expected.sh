#!/usr/bin/env bash
# Writes in/ and expected/ of this case: a control file that has
# Transaction and all four Contact keys gets only VARNID, RecordType, Format,
# NumberOfRecords, Checksum and AutoControl; no further echo line, no action
# note.  The six set_key calls reverse the file an even number of times, so
# sections and keys keep their order; a key this step does not name stays.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
line 71040 1234 0012340000001 C1 1 XXX XXXXXXX >in/data.csv
complete_file | crlf >in/1234_040.ctl
echo '71040 data.csv -c -q -n -i1 -i6' >cmd
echo 1 >expected/status
banner >expected/stderr
sum=$(checksum in/data.csv)
{
  run_output '' 1 0 0 71040.err
  updating csv "$sum"
} >expected/stdout
{ ctl_front 1 "$sum"; ctl_contact; } | crlf >expected/files/1234_040.ctl
