#!/usr/bin/env bash
# Writes in/ and expected/ of this case: an error text store with a
# count of 0 loads silently (no loading message) and every error line shows
# the not-found text: "No error for ", 29016 as eight hex digits, 11 blanks.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -x -n -i1 -i6' 0
cat >setup <<'SETUP'
# Error text store 71040.bin holding no text: a count of 0.
perl -e 'print pack("N", 0)' >71040.bin
SETUP
line 71999 1234 0012340000001 C1 2 XXX XXXXXXX >in/data.csv   # 29016
expect_console X 1 1 0 71040.err
{
  head_x
  l1 1 0012340000001 1 RECID 29016 99 "$(not_found 29016)" 71999
} | crlf >expected/files/71040.err
