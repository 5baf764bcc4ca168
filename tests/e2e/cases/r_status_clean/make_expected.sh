#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the status file 71040.INF of a
# run without errors.  Every set_key reads the file, reversing its sections
# and keys, and puts a new section or key first; the layout below follows that
# through the 3 opening keys, the 4 Main and 2 Time keys, Arg000 to Arg004 and
# nArgs.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
{
  line 71040 1234 0012340000001 C1 1 XXX XXXXXXX
  line 71140 1234 0012340000002 C2 3 XXX XXXXXXX
} >in/data.csv
echo '71040 data.csv -n -i1 -i6' >cmd
echo 1 >expected/status
banner >expected/stderr
run_output .. 2 0 0 71040.err >expected/stdout
head_std | crlf >expected/files/71040.err
sum=$(checksum in/data.csv)
{
  section Main "Checksum=$sum" NumberOfErrors=0 "DateWritten=$date_written" Version=2.27 \
    "RulesVersion=$rules_version" NumberOfRecords=2 NumberOfWarnings=0
  section Time SecondsPerRecord=2 SecondsElapsed=0
  section Args nArgs=5 Arg003=-i1 Arg001=data.csv Arg000=71040 Arg002=-n Arg004=-i6
} | crlf >expected/files/71040.INF
