#!/usr/bin/env bash
# Writes in/ and expected/ of this case: a control file without
# Contact Email and Fax gets both keys, empty and echoed, and the note asking
# for "either a Contact Email or Fax #".  Eight set_key calls: sections in
# their order, the new keys first in the order the rewrites leave them.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

control_case 1234
complete_file | grep -v '^Email=\|^Fax=' | crlf >in/1234_040.ctl
sum=$(checksum in/data.csv)
{
  updating csv "$sum"
  echo_key Email
  echo_key Fax
  note
  email_or_fax
} >>expected/stdout
{
  ctl_front 1 "$sum"
  section Contact Fax= 'Name=Pat Smith' 'Telephone=01234 567890' Email=
} | crlf >expected/files/1234_040.ctl
