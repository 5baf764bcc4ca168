#!/usr/bin/env bash
# Writes in/ and expected/ of this case: a database-mode run with batch 7:
# report lines on standard error, the .ERRORS and .WARNINGS files with their
# header and L1 lines (error texts from the store, empty when not found), the
# rules summary (one heading per field, the first rule row unbroken, labels,
# counts, long messages from 71040rl.csv with their quotes dropped and their
# commas kept, the first of two lines winning, a line of fewer than four
# commas passed over, the not-found text), the database output file with its
# batch/line prefix and "$" masks, and the status file with ExitCode and no
# Version.  Nothing goes to standard output.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -f7 -oout.txt -n -i1 -i6 -i17' 0
two_text_store_setup >setup
# The lines' fields; "$" masks in the output file: RECID (1), TERMS (6).
line2=(71999 1234 0012340000002 C2 2 XXX XXXXXXX)    # 29016
line3=(71040 1234 0012340000003 C3 3 XXX XXXXXXX)    # 29018
line4=(71140 1234 0012340000004 C4 1 XXX XXXXXXX)    # 29028
line5=(71040 1234 0012340000005 C5 99 XXX XXXXXXX)   # 29027
line6=(71999 1234 0012340000006 C6 4 XXX XXXXXXX)    # 29016 and 29027
{
  line "${warning[@]}"
  line "${line2[@]}"; line "${line3[@]}"; line "${line4[@]}"; line "${line5[@]}"; line "${line6[@]}"
} >in/data.csv
rule_texts \
  '29016,1,RECID,99,"RECID must hold a listed record type code, such as 71040."' \
  '29016,1,RECID,99,"A second text for 29016, never used."' \
  '29028,TERMS must be 3' \
  '29018,1,RECID,99,"If TERMS is 3, RECID must be 71140, the hourly contract."' \
  '29100,17,SALREF,9,"SALREF below 0001000: is it the annual, full-time salary?"' >in/71040rl.csv

{
  warning_db_line 7
  db_line 7 2 0012340000002 1 RECID 29016 99 71999
  db_line 7 3 0012340000003 1 RECID 29018 99 71040
  db_line 7 4 0012340000004 6 TERMS 29028 99 1
  db_line 7 5 0012340000005 6 TERMS 29027 99 99
  db_line 7 6 0012340000006 1 RECID 29016 99 71999
  db_line 7 6 0012340000006 6 TERMS 29027 99 4
} >expected/stderr

{
  head_db
  l1 2 0012340000002 1 RECID 29016 99 "$text_29016" 71999
  l1 3 0012340000003 1 RECID 29018 99 "$text_29018" 71040
  l1 4 0012340000004 6 TERMS 29028 99 '' 1
  l1 5 0012340000005 6 TERMS 29027 99 '' 99
  l1 6 0012340000006 1 RECID 29016 99 "$text_29016" 71999
  l1 6 0012340000006 6 TERMS 29027 99 '' 4
} | crlf >expected/files/00000007.ERRORS
{ head_db; warning_l1; } | crlf >expected/files/00000007.WARNINGS
{
  summary_field 1 RECID
  summary_rule 29016 ' ( Error ) : ' 2 'RECID must hold a listed record type code, such as 71040.'
  summary_rule 29018 ' ( Error ) : ' 1 'If TERMS is 3, RECID must be 71140, the hourly contract.'
  summary_field 6 TERMS
  summary_rule 29028 ' ( Error ) : ' 1 'Long Error Message not found for Rule 29028'
  summary_rule 29027 ' ( Error ) : ' 2 'Long Error Message not found for Rule 29027'
  summary_field 17 SALREF
  summary_rule 29100 ' (Warning) : ' 1 'SALREF below 0001000: is it the annual, full-time salary?'
} | crlf >expected/files/00000007.SUMMARY
{
  db_record 7 1 "${warning[@]}"
  db_record 7 2 "${line2[@]}" 1
  db_record 7 3 "${line3[@]}" 1
  db_record 7 4 "${line4[@]}" 6
  db_record 7 5 "${line5[@]}" 6
  db_record 7 6 "${line6[@]}" 1 6
} | crlf >expected/files/out.txt
# Status file: 2 opening keys (no Version), 4 Main, 2 Time, Arg000 to Arg007,
# nArgs, then ExitCode.
sum=$(checksum in/data.csv)
{
  section Main ExitCode=0 "Checksum=$sum" NumberOfErrors=6 "DateWritten=$date_written" \
    "RulesVersion=$rules_version" NumberOfRecords=6 NumberOfWarnings=1
  section Time SecondsPerRecord=6 SecondsElapsed=0
  section Args Arg007=-i17 Arg005=-i1 Arg003=-oout.txt Arg001=data.csv \
    Arg000=71040 Arg002=-f7 Arg004=-n Arg006=-i6 nArgs=8
} | crlf >expected/files/00000007.INF
