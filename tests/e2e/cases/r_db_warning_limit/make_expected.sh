#!/usr/bin/env bash
# Writes in/ and expected/ of this case: in database mode -e2 sets the
# warning limit to 2: the first two warnings go to the .WARNINGS file, the
# notice "No of Warnings has reached 2" follows once, at the next broken rule
# (here an error, whose line goes to .ERRORS), and later warnings are only
# counted.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -f2 -oout.txt -e2 -n -i1 -i17' 0
two_text_store_setup >setup
{
  line "${warning[@]}"                             # SALREF 29100
  line 71040 1234 0012340000002 C2 1 XXX 0000998   # SALREF 29100
  line 71999 1234 0012340000003 C3 1 XXX XXXXXXX   # RECID 29016
  line 71040 1234 0012340000004 C4 1 XXX 0000997   # SALREF 29100
} >in/data.csv
rule_texts >in/71040rl.csv
{
  warning_db_line 2
  db_line 2 2 0012340000002 17 SALREF 29100 9 0000998
  db_line 2 3 0012340000003 1 RECID 29016 99 71999
  db_line 2 4 0012340000004 17 SALREF 29100 9 0000997
} >expected/stderr
{
  head_db
  warning_l1
  l1 2 0012340000002 17 SALREF 29100 9 '' 0000998
  printf '\nNo of Warnings has reached %u\n ' 2
} | crlf >expected/files/00000002.WARNINGS
