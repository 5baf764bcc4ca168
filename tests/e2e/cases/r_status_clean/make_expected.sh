#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the status file 71040.INF of a
# run without errors.  The layout below follows the set_key rewrites through
# the 3 opening keys, the 4 Main and 2 Time keys, Arg000 to Arg004 and nArgs.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -n -i1 -i6' 1
{
  line "${clean[@]}"
  line 71140 1234 0012340000002 C2 3 XXX XXXXXXX
} >in/data.csv
expect_console .. 2 0 0 71040.err
head_std | crlf >expected/files/71040.err
sum=$(checksum in/data.csv)
{
  section Main "Checksum=$sum" NumberOfErrors=0 "DateWritten=$date_written" Version=2.27 \
    "RulesVersion=$rules_version" NumberOfRecords=2 NumberOfWarnings=0
  section Time SecondsPerRecord=2 SecondsElapsed=0
  section Args nArgs=5 Arg003=-i1 Arg001=data.csv Arg000=71040 Arg002=-n Arg004=-i6
} | crlf >expected/files/71040.INF
