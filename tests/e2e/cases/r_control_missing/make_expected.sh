#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the control file update (-c)
# when there is no control file: it is created with every key, Transaction
# Create and four empty Contact keys, each echoed, and the action notes for
# Name, Telephone and "either Email or Fax" follow.  Twelve set_key calls,
# each reversing sections and keys and putting a new one first, give the
# layout below.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

control_case 1234
sum=$(checksum in/data.csv)
{ updating csv "$sum"; ctl_created_echo; } >>expected/stdout
ctl_created csv "$sum" | crlf >expected/files/1234_040.ctl
