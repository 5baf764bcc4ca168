#!/usr/bin/env bash
# Writes in/ and expected/ of this case: country setting 6 puts "1" in
# the third character of the error file name: 71140.err, also in the totals.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -g6 -n -i1 -i6' 0
line 71999 1234 0012340000001 C1 2 XXX XXXXXXX >in/data.csv   # 29016
expect_console X 1 1 0 71140.err
{
  head_std
  l1 1 0012340000001 1 RECID 29016 99 '' 71999
} | crlf >expected/files/71140.err
echo 71040.err >expected/absent
