#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the status file 71040.INF of a
# run with errors (quiet, so no progress line).  The layout below follows the
# set_key rewrites through the 3 opening keys, the 4 Main and 2 Time keys,
# Arg000 to Arg005 and nArgs.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -q -n -i1 -i6' 0
five_lines >in/data.csv
expect_console '' 5 4 0 71040.err
sum=$(checksum in/data.csv)
{
  section Args nArgs=6 Arg004=-i1 Arg002=-q Arg000=71040 Arg001=data.csv Arg003=-n Arg005=-i6
  section Time SecondsElapsed=0 SecondsPerRecord=5
  section Main NumberOfWarnings=0 NumberOfRecords=5 "RulesVersion=$rules_version" Version=2.27 \
    "DateWritten=$date_written" NumberOfErrors=4 "Checksum=$sum"
} | crlf >expected/files/71040.INF
