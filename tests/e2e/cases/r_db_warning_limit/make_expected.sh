#!/usr/bin/env bash
# Writes in/ and expected/ of this case: in database mode -e2 sets the
# warning limit to 2: the first two warnings go to the .WARNINGS file, the
# notice "No of Warnings has reached 2" follows once, at the next broken rule
# (here an error, whose line goes to .ERRORS), and later warnings are only
# counted.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
rm -rf in expected && mkdir -p in expected/files
crlf() { perl -pe 's/\n/\r\n/g'; }
# A contract line: RECID, INSTID, STAFFID, CONTID, TERMS, SPOINT, SALREF;
# CAMPID is "A", every other field empty (32 fields, 31 commas).
line() { printf '%s,%s,A,%s,%s,%s,,,,,,,,,,%s,%s,,,,,,,,,,,,,,,\n' "$@"; }
lookup_files() {
  printf 'RECID,71040,Contract\nRECID,71140,Other\nTERMS,1,Permanent\nTERMS,2,Fixed\nTERMS,3,Hourly\n' >in/71040va.csv
  : >in/postcode.csv
  : >in/subjcode.csv
}
banner() {
  printf 'VARN Record Validation Program\n'
  printf '%s.\n' 71040
  printf 'Validation Rules Version %s\n' 1.3
  printf 'Date written: %s\n' '2006-09-29 15:53:16'
}
loading() {  # the list loader's messages for the lookup files above
  printf 'Loading POSTCODEs\n'
  printf 'Finished Reading %lu POSTCODEs.\nPOSTCODEs need %lu bytes of memory. %lu Reallocations were made\n\n' 0 0 0
  printf 'Loading SUBJCODEs\n'
  printf 'Finished Reading %lu SUBJCODEs.\nSUBJCODEs need %lu bytes of memory. %lu Reallocations were made\n\n' 0 0 0
  printf 'Loading Valid Entries\n'
  # 71040, 71140, 1, 2, 3: (5+4) + (5+4) + 3 * (1+4) = 33 bytes
  printf 'Finished Reading %lu Valid Entries.\nValid Entries need %lu bytes of memory. %lu Reallocations were made\n\n' 5 33 0
}
totals() {  # lines, errors, warnings, error file name (a run of 0 seconds)
  printf '\n\nComplete. %lu lines from %s were processed \n' "$1" data.csv
  printf '%lu seconds elapsed. %lu records/second.\n' 0 "$1"
  printf '%lu Errors in %s\n' "$2" "$4"
  printf '%lu Warnings in %s\n' "$3" "$4"
}
five_lines() {
  line 71040 1234 0012340000001 C1 1 XXX XXXXXXX   # clean
  line 71999 1234 0012340000002 C2 2 XXX XXXXXXX   # 29016
  line 71040 1234 0012340000003 C3 3 XXX XXXXXXX   # 29018
  line 71140 1234 0012340000004 C4 1 XXX XXXXXXX   # 29028
  line 71040 1234 0012340000005 C5 99 XXX XXXXXXX  # 29027, data wider than TERMS
}

lookup_files
{
  line 71040 1234 0012340000001 C1 1 XXX 0000999   # SALREF 29100
  line 71040 1234 0012340000002 C2 1 XXX 0000998   # SALREF 29100
  line 71999 1234 0012340000003 C3 1 XXX XXXXXXX   # RECID 29016
  line 71040 1234 0012340000004 C4 1 XXX 0000997   # SALREF 29100
} >in/data.csv
printf 'Rule,Field,Abbrev,Severity,Message\n' >in/71040rl.csv
echo '71040 data.csv -f2 -oout.txt -e2 -n -i1 -i17' >cmd
echo 0 >expected/status
DB='%011lu%011lu%-16s%03u%-8s%06u%04u%-40s\n'
{
  printf "$DB" 2 1 0012340000001 17 SALREF 29100 9 0000999
  printf "$DB" 2 2 0012340000002 17 SALREF 29100 9 0000998
  printf "$DB" 2 3 0012340000003 1 RECID 29016 99 71999
  printf "$DB" 2 4 0012340000004 17 SALREF 29100 9 0000997
} >expected/stderr
HEAD='\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %s\n'
L1='%08lu %-16s %03u %-8s %06u %04u %s <%s>        %s        %s\n'
{
  printf "$HEAD" Record ID Fld Abbrev Rule Sev. 'Error Text' Data
  printf "$L1" 1 0012340000001 17 SALREF 29100 9 '' 0000999 '    ' '    '
  printf "$L1" 2 0012340000002 17 SALREF 29100 9 '' 0000998 '    ' '    '
  printf '\nNo of Warnings has reached %u\n ' 2
} | crlf >expected/files/00000002.WARNINGS
