#!/usr/bin/env bash
# Writes in/ and expected/ of this case: with the default warning
# level 10 the warning 29100 (severity 9) is neither written nor counted.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
{
  line 71040 1234 0012340000001 C1 1 XXX 0000999   # SALREF 29100, a warning
  line 71040 1234 0012340000002 C2 2 XXX XXXXXXX   # clean
} >in/data.csv
echo '71040 data.csv -n -i1 -i6 -i17' >cmd
echo 1 >expected/status
banner >expected/stderr
run_output .. 2 0 0 71040.err >expected/stdout
head_std | crlf >expected/files/71040.err
