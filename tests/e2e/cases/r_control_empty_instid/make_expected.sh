#!/usr/bin/env bash
# Writes in/ and expected/ of this case: an empty institution identifier
# is not used in a file name either: no "_040.ctl", the notice quotes the
# empty identifier, no action note.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
line 71040 '' 0012340000001 C1 1 XXX XXXXXXX >in/data.csv
echo '71040 data.csv -c -q -n -i1 -i6' >cmd
echo 1 >expected/status
banner >expected/stderr
{
  run_output '' 1 0 0 71040.err
  not_usable ''
} >expected/stdout
echo _040.ctl >expected/absent
rmdir expected/files
