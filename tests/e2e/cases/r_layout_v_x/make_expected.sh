#!/usr/bin/env bash
# Writes in/ and expected/ of this case: verbose output (-v) with error
# texts: a line for every validated field, rule 000000 and severity 0000 with
# the not-found text of rule 0 where nothing was broken.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -v -x -n -i1 -i6' 0
two_text_store_setup >setup
{
  line "${clean[@]}"
  line 71999 1234 0012340000002 C2 2 XXX XXXXXXX   # 29016
} >in/data.csv
expect_console .X 2 1 0 71040.err 2
none=$(not_found 0)
{
  head_x
  l1 1 0012340000001 1 RECID 0 0 "$none" 71040
  l1 1 0012340000001 6 TERMS 0 0 "$none" 1
  l1 2 0012340000002 1 RECID 29016 99 "$text_29016" 71999
  l1 2 0012340000002 6 TERMS 0 0 "$none" 2
} | crlf >expected/files/71040.err
