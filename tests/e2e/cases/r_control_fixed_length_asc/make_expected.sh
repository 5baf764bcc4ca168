#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the control file of a
# fixed-length run (-tf) records Format "asc".  No control file beforehand, so
# the layout is that of twelve set_key calls as for comma-separated input.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.asc -tf -c -q -n -i1 -i6' 1
# the fixed-length line: every field padded to its width (db_fields)
{ db_fields "${clean[@]}"; echo; } >in/data.asc
awk 'length($0) != 126 { exit 1 }' in/data.asc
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
