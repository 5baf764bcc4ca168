#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the control file of a
# fixed-length run (-tf) records Format "asc".  No control file beforehand, so
# the layout is that of twelve set_key calls as for comma-separated input.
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
# the fixed-length line: every field padded to its width (db_fields above)
{ db_fields 71040 1234 0012340000001 C1 1 XXX XXXXXXX; echo; } >in/data.asc
awk 'length($0) != 126 { exit 1 }' in/data.asc
echo '71040 data.asc -tf -c -q -n -i1 -i6' >cmd
echo 1 >expected/status
banner >expected/stderr
sum=$(perl -ne 's/\s//g; $x ^= ord for split //; END { print $x + 0 }' in/data.asc)
{
  printf 'Processing data file %s.\n' data.asc
  loading
  printf '\n\nComplete. %lu lines from %s were processed \n' 1 data.asc
  printf '%lu seconds elapsed. %lu records/second.\n' 0 1
  printf '%lu Errors in %s\n' 0 71040.err
  printf '%lu Warnings in %s\n' 0 71040.err
  printf '\nUpdating Control File %s...\n' 1234_040.ctl
  printf '    Format=%s\n' asc
  printf '    NumberOfRecords=%s\n' 1
  printf '    Checksum=%s\n' "$sum"
  printf '    Transaction=%s\n' Create
  printf '    Name=%s\n' ''
  printf '    Email=%s\n' ''
  printf '    Telephone=%s\n' ''
  printf '    Fax=%s\n' ''
  printf '\nNote - the following action(s) need to be taken.\n'
  printf '    Edit the control file to include a Contact Name.\n'
  printf '    Edit the control file to include a Contact Telephone #.\n'
  printf '    Edit the control file to include either a Contact Email or Fax #.\n'
} >expected/stdout
{
  printf '[Institution]\nVARNID=1234\n\n'
  printf '[Data]\nFormat=asc\nRecordType=71040\n\n'
  printf '[Control]\nTransaction=Create\nChecksum=%s\nNumberOfRecords=1\nAutoControl=True\n\n' "$sum"
  printf '[Contact]\nFax=\nEmail=\nName=\nTelephone=\n\n'
} | crlf >expected/files/1234_040.ctl
