#!/usr/bin/env bash
# Writes in/ and expected/ of this case: an error text store with a
# count of 0 loads silently (no loading message) and every error line shows
# the not-found text: "No error for ", 29016 as eight hex digits, 11 blanks.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
line 71999 1234 0012340000001 C1 2 XXX XXXXXXX >in/data.csv   # 29016
echo '71040 data.csv -x -n -i1 -i6' >cmd
echo 0 >expected/status
banner >expected/stderr
run_output X 1 1 0 71040.err >expected/stdout
{
  head_x
  l1 1 0012340000001 1 RECID 29016 99 'No error for 00007158           ' 71999
} | crlf >expected/files/71040.err
