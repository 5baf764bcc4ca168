#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the rules summary labels a rule
# by the warning level in force: with -w0 the warning 29100 reads
# " ( Error ) : ".  The run counts no error, so "No errors in data " opens
# the .SUMMARY file and still the SALREF heading follows; in database mode the
# warning goes to the .WARNINGS file whatever the level.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
line 71040 1234 0012340000001 C1 1 XXX 0000999 >in/data.csv   # SALREF 29100, a warning
rule_texts '29100,17,SALREF,9,"Low salary, check it."' >in/71040rl.csv
echo '71040 data.csv -f3 -oout.txt -w0 -n -i17' >cmd
echo 1 >expected/status
db_line 3 1 0012340000001 17 SALREF 29100 9 0000999 >expected/stderr
{ head_db; printf 'No errors in data'; } | crlf >expected/files/00000003.ERRORS
{
  head_db
  l1 1 0012340000001 17 SALREF 29100 9 '' 0000999
} | crlf >expected/files/00000003.WARNINGS
{
  printf 'No errors in data '
  summary_field 17 SALREF
  summary_rule 29100 ' ( Error ) : ' 1 'Low salary, check it.'
} | crlf >expected/files/00000003.SUMMARY
