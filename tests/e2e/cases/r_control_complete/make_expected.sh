#!/usr/bin/env bash
# Writes in/ and expected/ of this case: a control file that has
# Transaction and all four Contact keys gets only VARNID, RecordType, Format,
# NumberOfRecords, Checksum and AutoControl; no further echo line, no action
# note.  The six set_key calls reverse the file an even number of times, so
# sections and keys keep their order; a key this step does not name stays.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

control_case 1234
complete_file | crlf >in/1234_040.ctl
sum=$(checksum in/data.csv)
updating csv "$sum" >>expected/stdout
{ ctl_front 1 "$sum"; ctl_contact; } | crlf >expected/files/1234_040.ctl
