#!/usr/bin/env bash
# Writes in/ and expected/ of this case: warning level 0 writes and
# counts the warning 29100 (severity 9) of SALREF; a run with only warnings
# ends with status 1 and its progress shows no "X".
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
echo '71040 data.csv -n -i1 -i6 -i17 -w0' >cmd
echo 1 >expected/status
banner >expected/stderr
run_output .. 2 0 1 71040.err >expected/stdout
{
  head_std
  l1 1 0012340000001 17 SALREF 29100 9 '' 0000999
} | crlf >expected/files/71040.err
