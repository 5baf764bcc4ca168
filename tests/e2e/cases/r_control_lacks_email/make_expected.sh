#!/usr/bin/env bash
# Writes in/ and expected/ of this case: a control file whose Contact
# Email is empty (Fax given) gets the Email key set empty and echoed; the
# pending Email action brings the note heading, but a missing Email alone
# asks for no action line.  Seven set_key calls
# leave sections and keys in reverse order.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

control_case 1234
complete_file | sed 's/^Email=.*/Email=/' | crlf >in/1234_040.ctl
sum=$(checksum in/data.csv)
{
  updating csv "$sum"
  echo_key Email
  note
} >>expected/stdout
{
  section Contact 'Fax=01234 567891' 'Telephone=01234 567890' Email= 'Name=Pat Smith'
  section Control Submitted=2006-10-01 Transaction=Amend AutoControl=True "Checksum=$sum" NumberOfRecords=1
  section Data Format=csv RecordType=71040
  section Institution VARNID=1234
} | crlf >expected/files/1234_040.ctl
