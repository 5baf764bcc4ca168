#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the control file of a
# fixed-length run (-tf) records Format "asc".  No control file beforehand, so
# the layout is that of twelve set_key calls as for comma-separated input.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
# the fixed-length line: every field padded to its width (db_fields)
{ db_fields 71040 1234 0012340000001 C1 1 XXX XXXXXXX; echo; } >in/data.asc
awk 'length($0) != 126 { exit 1 }' in/data.asc
echo '71040 data.asc -tf -c -q -n -i1 -i6' >cmd
echo 1 >expected/status
banner >expected/stderr
sum=$(checksum in/data.asc)
{
  processing data.asc
  loading
  totals 1 0 0 71040.err data.asc
  updating asc "$sum"
  ctl_created_echo
} >expected/stdout
ctl_created asc "$sum" | crlf >expected/files/1234_040.ctl
