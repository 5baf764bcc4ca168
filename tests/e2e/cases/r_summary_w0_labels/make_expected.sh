#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the rules summary labels a rule
# by the warning level in force: with -w0 the warning 29100 reads
# " ( Error ) : ".  The run counts no error, so "No errors in data " opens
# the .SUMMARY file and still the SALREF heading follows; in database mode the
# warning goes to the .WARNINGS file whatever the level.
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
line 71040 1234 0012340000001 C1 1 XXX 0000999 >in/data.csv   # SALREF 29100, a warning
printf 'Rule,Field,Abbrev,Severity,Message\n29100,17,SALREF,9,"Low salary, check it."\n' >in/71040rl.csv
echo '71040 data.csv -f3 -oout.txt -w0 -n -i17' >cmd
echo 1 >expected/status
printf '%011lu%011lu%-16s%03u%-8s%06u%04u%-40s\n' 3 1 0012340000001 17 SALREF 29100 9 0000999 >expected/stderr
HEAD='\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %s\n'
L1='%08lu %-16s %03u %-8s %06u %04u %s <%s>        %s        %s\n'
{ printf "$HEAD" Record ID Fld Abbrev Rule Sev. 'Error Text' Data; printf 'No errors in data'; } | crlf >expected/files/00000003.ERRORS
{
  printf "$HEAD" Record ID Fld Abbrev Rule Sev. 'Error Text' Data
  printf "$L1" 1 0012340000001 17 SALREF 29100 9 '' 0000999 '    ' '    '
} | crlf >expected/files/00000003.WARNINGS
{
  printf 'No errors in data '
  printf '\n\n%s%03u %s' 'Field : ' 17 SALREF; printf '\n%s' $'====================\n'
  printf '\n%s%04d%s%s%u' 'Rule ' 29100 ' ( Error ) : ' 'Count of Records = ' 1
  printf '\n%s\n' 'Low salary, check it.'
} | crlf >expected/files/00000003.SUMMARY
