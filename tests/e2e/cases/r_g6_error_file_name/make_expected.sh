#!/usr/bin/env bash
# Writes in/ and expected/ of this case: country setting 6 puts "1" in
# the third character of the error file name: 71140.err, also in the totals.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
line 71999 1234 0012340000001 C1 2 XXX XXXXXXX >in/data.csv   # 29016
echo '71040 data.csv -g6 -n -i1 -i6' >cmd
echo 0 >expected/status
banner >expected/stderr
run_output X 1 1 0 71140.err >expected/stdout
{
  head_std
  l1 1 0012340000001 1 RECID 29016 99 '' 71999
} | crlf >expected/files/71140.err
echo 71040.err >expected/absent
