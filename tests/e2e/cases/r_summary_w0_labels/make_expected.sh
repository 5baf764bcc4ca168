#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the rules summary labels a rule
# by the warning level in force: with -w0 the warning 29100 reads
# " ( Error ) : ".  The run counts no error, so "No errors in data " opens
# the .SUMMARY file and still the SALREF heading follows; in database mode the
# warning goes to the .WARNINGS file whatever the level.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -f3 -oout.txt -w0 -n -i17' 1
two_text_store_setup >setup
line "${warning[@]}" >in/data.csv
rule_texts '29100,17,SALREF,9,"Low salary, check it."' >in/71040rl.csv
warning_db_line 3 >expected/stderr
db_no_errors | crlf >expected/files/00000003.ERRORS
{ head_db; warning_l1; } | crlf >expected/files/00000003.WARNINGS
{
  printf 'No errors in data '
  summary_field 17 SALREF
  summary_rule 29100 ' ( Error ) : ' 1 'Low salary, check it.'
} | crlf >expected/files/00000003.SUMMARY
