#!/usr/bin/env bash
# Writes in/ and expected/ of this case: database mode with batch 0 on a
# file without broken rules: output lines without the batch/line prefix,
# "No errors in data " alone in the .SUMMARY file, the .ERRORS and .WARNINGS
# headers followed by "No errors in data" and "No Warnings in data" (no line
# breaks after them), ExitCode 1, nothing on standard output or error.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -f0 -oout.txt -n -i1 -i6' 1
two_text_store_setup >setup
second=(71140 4321 0012340000002 CONTRACT-2 3 I10 0012345)
{ line "${clean[@]}"; line "${second[@]}"; } >in/data.csv
rule_texts >in/71040rl.csv
db_no_errors | crlf >expected/files/00000000.ERRORS
{ head_db; printf 'No Warnings in data'; } | crlf >expected/files/00000000.WARNINGS
printf 'No errors in data ' >expected/files/00000000.SUMMARY
{ db_record 0 1 "${clean[@]}"; db_record 0 2 "${second[@]}"; } | crlf >expected/files/out.txt
# Status file: 2 opening keys (no Version), 4 Main, 2 Time, Arg000 to Arg006,
# nArgs, then ExitCode.
sum=$(checksum in/data.csv)
{
  section Args Arg006=-i6 Arg004=-n Arg002=-f0 Arg000=71040 Arg001=data.csv \
    Arg003=-oout.txt Arg005=-i1 nArgs=7
  section Time SecondsElapsed=0 SecondsPerRecord=2
  section Main ExitCode=1 NumberOfWarnings=0 NumberOfRecords=2 \
    "RulesVersion=$rules_version" "DateWritten=$date_written" NumberOfErrors=0 "Checksum=$sum"
} | crlf >expected/files/00000000.INF
