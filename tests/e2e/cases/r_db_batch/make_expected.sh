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
# Database output piece of every field: the text cut and padded to the
# field's width, or "$" over the width for a field that broke an error rule.
widths=(5 4 1 13 20 1 1 1 5 1 2 1 2 5 2 3 7 1 2 2 4 8 8 2 2 5 2 2 5 2 2 5)
db_fields() {  # RECID INSTID STAFFID CONTID TERMS SPOINT SALREF masks...
  local -a v=("$1" "$2" A "$3" "$4" "$5" '' '' '' '' '' '' '' '' '' "$6" "$7")
  shift 7
  local i w
  for i in "${!widths[@]}"; do
    w=${widths[$i]}
    if [[ " $* " == *" $((i + 1)) "* ]]; then
      printf "%${w}s" '' | tr ' ' '$'
    else
      printf "%-${w}.${w}s" "${v[$i]:-}"
    fi
  done
}

lookup_files
{
  line 71040 1234 0012340000001 C1 1 XXX 0000999   # SALREF 29100, a warning
  line 71999 1234 0012340000002 C2 2 XXX XXXXXXX   # 29016
  line 71040 1234 0012340000003 C3 3 XXX XXXXXXX   # 29018
  line 71140 1234 0012340000004 C4 1 XXX XXXXXXX   # 29028
  line 71040 1234 0012340000005 C5 99 XXX XXXXXXX  # 29027
  line 71999 1234 0012340000006 C6 4 XXX XXXXXXX   # 29016 and 29027
} >in/data.csv
cat >in/71040rl.csv <<'RL'
Rule,Field,Abbrev,Severity,Message
29016,1,RECID,99,"RECID must hold a listed record type code, such as 71040."
29016,1,RECID,99,"A second text for 29016, never used."
29028,TERMS must be 3
29018,1,RECID,99,"If TERMS is 3, RECID must be 71140, the hourly contract."
29100,17,SALREF,9,"SALREF below 0001000: is it the annual, full-time salary?"
RL
echo '71040 data.csv -f7 -oout.txt -n -i1 -i6 -i17' >cmd
echo 0 >expected/status

DB='%011lu%011lu%-16s%03u%-8s%06u%04u%-40s\n'
{
  printf "$DB" 7 1 0012340000001 17 SALREF 29100 9 0000999
  printf "$DB" 7 2 0012340000002 1 RECID 29016 99 71999
  printf "$DB" 7 3 0012340000003 1 RECID 29018 99 71040
  printf "$DB" 7 4 0012340000004 6 TERMS 29028 99 1
  printf "$DB" 7 5 0012340000005 6 TERMS 29027 99 99
  printf "$DB" 7 6 0012340000006 1 RECID 29016 99 71999
  printf "$DB" 7 6 0012340000006 6 TERMS 29027 99 4
} >expected/stderr

HEAD='\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %s\n'
L1='%08lu %-16s %03u %-8s %06u %04u %s <%s>        %s        %s\n'
{
  printf "$HEAD" Record ID Fld Abbrev Rule Sev. 'Error Text' Data
  printf "$L1" 2 0012340000002 1 RECID 29016 99 'Record type code is not listed' 71999 '    ' '    '
  printf "$L1" 3 0012340000003 1 RECID 29018 99 'TERMS 3 needs record type 71140.' 71040 '    ' '    '
  printf "$L1" 4 0012340000004 6 TERMS 29028 99 '' 1 '    ' '    '
  printf "$L1" 5 0012340000005 6 TERMS 29027 99 '' 99 '    ' '    '
  printf "$L1" 6 0012340000006 1 RECID 29016 99 'Record type code is not listed' 71999 '    ' '    '
  printf "$L1" 6 0012340000006 6 TERMS 29027 99 '' 4 '    ' '    '
} | crlf >expected/files/00000007.ERRORS
{
  printf "$HEAD" Record ID Fld Abbrev Rule Sev. 'Error Text' Data
  printf "$L1" 1 0012340000001 17 SALREF 29100 9 '' 0000999 '    ' '    '
} | crlf >expected/files/00000007.WARNINGS
field() { printf '\n\n%s%03u %s' 'Field : ' "$1" "$2"; printf '\n%s' $'====================\n'; }
rule() { printf '\n%s%04d%s%s%u' 'Rule ' "$1" "$2" 'Count of Records = ' "$3"; printf '\n%s\n' "$4"; }
{
  field 1 RECID
  rule 29016 ' ( Error ) : ' 2 'RECID must hold a listed record type code, such as 71040.'
  rule 29018 ' ( Error ) : ' 1 'If TERMS is 3, RECID must be 71140, the hourly contract.'
  field 6 TERMS
  rule 29028 ' ( Error ) : ' 1 'Long Error Message not found for Rule 29028'
  rule 29027 ' ( Error ) : ' 2 'Long Error Message not found for Rule 29027'
  field 17 SALREF
  rule 29100 ' (Warning) : ' 1 'SALREF below 0001000: is it the annual, full-time salary?'
} | crlf >expected/files/00000007.SUMMARY
{
  printf '%07lu%06lu' 7 1; db_fields 71040 1234 0012340000001 C1 1 XXX 0000999; echo
  printf '%07lu%06lu' 7 2; db_fields 71999 1234 0012340000002 C2 2 XXX XXXXXXX 1; echo
  printf '%07lu%06lu' 7 3; db_fields 71040 1234 0012340000003 C3 3 XXX XXXXXXX 1; echo
  printf '%07lu%06lu' 7 4; db_fields 71140 1234 0012340000004 C4 1 XXX XXXXXXX 6; echo
  printf '%07lu%06lu' 7 5; db_fields 71040 1234 0012340000005 C5 99 XXX XXXXXXX 6; echo
  printf '%07lu%06lu' 7 6; db_fields 71999 1234 0012340000006 C6 4 XXX XXXXXXX 1 6; echo
} | crlf >expected/files/out.txt
# Status file: 2 opening keys (no Version), 4 Main, 2 Time, Arg000 to Arg007,
# nArgs, then ExitCode; each set_key reverses sections and keys and puts a new
# one first.
sum=$(perl -ne 's/\s//g; $x ^= ord for split //; END { print $x + 0 }' in/data.csv)
{
  printf '[Main]\nExitCode=%s\nChecksum=%s\nNumberOfErrors=%lu\n' 0 "$sum" 6
  printf 'DateWritten=%s\nRulesVersion=%s\n' '2006-09-29 15:53:16' 1.3
  printf 'NumberOfRecords=%lu\nNumberOfWarnings=%lu\n' 6 1
  printf '\n[Time]\nSecondsPerRecord=%lu\nSecondsElapsed=%lu\n' 6 0
  printf '\n[Args]\nArg007=-i17\nArg005=-i1\nArg003=-oout.txt\nArg001=data.csv\n'
  printf 'Arg000=71040\nArg002=-f7\nArg004=-n\nArg006=-i6\nnArgs=%u\n\n' 8
} | crlf >expected/files/00000007.INF
