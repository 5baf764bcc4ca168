#!/usr/bin/env bash
# Writes in/ and expected/ of this case: standard layout L1 with error texts (-x):
# a text from the store, a text of exactly 32 characters and the not-found
# text of rules the store does not hold.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
five_lines >in/data.csv
echo '71040 data.csv -x -n -i1 -i6' >cmd
echo 0 >expected/status
banner >expected/stderr
run_output .XXXX 5 4 0 71040.err 2 >expected/stdout
{
  head_x
  # not in the store: "No error for ", eight hex digits, eleven blanks
  five_errors l1 'Record type code is not listed' 'TERMS 3 needs record type 71140.' \
    'No error for 00007164           ' 'No error for 00007163           '
} | crlf >expected/files/71040.err
