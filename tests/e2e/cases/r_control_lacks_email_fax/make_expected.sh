#!/usr/bin/env bash
# Writes in/ and expected/ of this case: a control file without
# Contact Email and Fax gets both keys, empty and echoed, and the note asking
# for "either a Contact Email or Fax #".  Eight set_key calls: sections in
# their order, the new keys first in the order the rewrites leave them.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
line 71040 1234 0012340000001 C1 1 XXX XXXXXXX >in/data.csv
complete_file | grep -v '^Email=\|^Fax=' | crlf >in/1234_040.ctl
echo '71040 data.csv -c -q -n -i1 -i6' >cmd
echo 1 >expected/status
banner >expected/stderr
sum=$(checksum in/data.csv)
{
  run_output '' 1 0 0 71040.err
  updating csv "$sum"
  echo_key Email
  echo_key Fax
  note
  email_or_fax
} >expected/stdout
{
  ctl_front 1 "$sum"
  section Contact Fax= 'Name=Pat Smith' 'Telephone=01234 567890' Email=
} | crlf >expected/files/1234_040.ctl
