#!/usr/bin/env bash
# Writes in/ and expected/ of this case: an institution identifier
# with a character other than A-Z, a-z, 0-9 ("12.4") is not used in a file
# name: no control file is written, a notice stands in place of the control
# file steps, and no action note follows.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
line 71040 12.4 0012340000001 C1 1 XXX XXXXXXX >in/data.csv
echo '71040 data.csv -c -q -n -i1 -i6' >cmd
echo 1 >expected/status
banner >expected/stderr
{
  run_output '' 1 0 0 71040.err
  not_usable 12.4
} >expected/stdout
echo 12.4_040.ctl >expected/absent
rmdir expected/files
