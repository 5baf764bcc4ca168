#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the control file update (-c)
# when there is no control file: it is created with every key, Transaction
# Create and four empty Contact keys, each echoed, and the action notes for
# Name, Telephone and "either Email or Fax" follow.  Twelve set_key calls,
# each reversing sections and keys and putting a new one first, give the
# layout below.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
line 71040 1234 0012340000001 C1 1 XXX XXXXXXX >in/data.csv
echo '71040 data.csv -c -q -n -i1 -i6' >cmd
echo 1 >expected/status
banner >expected/stderr
sum=$(checksum in/data.csv)
{
  run_output '' 1 0 0 71040.err
  updating csv "$sum"
  ctl_created_echo
} >expected/stdout
ctl_created csv "$sum" | crlf >expected/files/1234_040.ctl
