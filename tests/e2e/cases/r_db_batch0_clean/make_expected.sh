#!/usr/bin/env bash
# Writes in/ and expected/ of this case: database mode with batch 0 on a
# file without broken rules: output lines without the batch/line prefix,
# "No errors in data " alone in the .SUMMARY file, the .ERRORS and .WARNINGS
# headers followed by "No errors in data" and "No Warnings in data" (no line
# breaks after them), ExitCode 1, nothing on standard output or error.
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
  line 71040 1234 0012340000001 C1 1 XXX XXXXXXX
  line 71140 4321 0012340000002 CONTRACT-2 3 I10 0012345
} >in/data.csv
printf 'Rule,Field,Abbrev,Severity,Message\n' >in/71040rl.csv
echo '71040 data.csv -f0 -oout.txt -n -i1 -i6' >cmd
echo 1 >expected/status
HEAD='\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %s\n'
{ printf "$HEAD" Record ID Fld Abbrev Rule Sev. 'Error Text' Data; printf 'No errors in data'; } | crlf >expected/files/00000000.ERRORS
{ printf "$HEAD" Record ID Fld Abbrev Rule Sev. 'Error Text' Data; printf 'No Warnings in data'; } | crlf >expected/files/00000000.WARNINGS
printf 'No errors in data ' >expected/files/00000000.SUMMARY
{
  db_fields 71040 1234 0012340000001 C1 1 XXX XXXXXXX; echo
  db_fields 71140 4321 0012340000002 CONTRACT-2 3 I10 0012345; echo
} | crlf >expected/files/out.txt
# Status file: 2 opening keys (no Version), 4 Main, 2 Time, Arg000 to Arg006,
# nArgs, then ExitCode; each set_key reverses sections and keys and puts a new
# one first.
sum=$(perl -ne 's/\s//g; $x ^= ord for split //; END { print $x + 0 }' in/data.csv)
{
  printf '[Args]\nArg006=-i6\nArg004=-n\nArg002=-f0\nArg000=71040\nArg001=data.csv\n'
  printf 'Arg003=-oout.txt\nArg005=-i1\nnArgs=%u\n' 7
  printf '\n[Time]\nSecondsElapsed=%lu\nSecondsPerRecord=%lu\n' 0 2
  printf '\n[Main]\nExitCode=%s\nNumberOfWarnings=%lu\nNumberOfRecords=%lu\n' 1 0 2
  printf 'RulesVersion=%s\nDateWritten=%s\n' 1.3 '2006-09-29 15:53:16'
  printf 'NumberOfErrors=%lu\nChecksum=%s\n\n' 0 "$sum"
} | crlf >expected/files/00000000.INF
