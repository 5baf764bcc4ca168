#!/usr/bin/env bash
# Writes in/ and expected/ of this case: a control file without
# Contact Email and Fax gets both keys, empty and echoed, and the note asking
# for "either a Contact Email or Fax #".  Eight set_key calls: sections in
# their order, the new keys first in the order the rewrites leave them.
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
line 71040 1234 0012340000001 C1 1 XXX XXXXXXX >in/data.csv
echo '71040 data.csv -c -q -n -i1 -i6' >cmd
echo 1 >expected/status
banner >expected/stderr
sum=$(perl -ne 's/\s//g; $x ^= ord for split //; END { print $x + 0 }' in/data.csv)
updating() {  # the echo lines of the keys that are always written
  printf '\nUpdating Control File %s...\n' 1234_040.ctl
  printf '    Format=%s\n' csv
  printf '    NumberOfRecords=%s\n' 1
  printf '    Checksum=%s\n' "$sum"
}
complete_file() {
  printf '[Institution]\nVARNID=1234\n\n[Data]\nRecordType=71040\nFormat=csv\n\n'
  printf '[Control]\nNumberOfRecords=7\nChecksum=99\nAutoControl=True\nTransaction=Amend\nSubmitted=2006-10-01\n\n'
  printf '[Contact]\nName=Pat Smith\nEmail=pat@example.ac.uk\nTelephone=01234 567890\nFax=01234 567891\n\n'
}

complete_file | grep -v '^Email=\|^Fax=' | crlf >in/1234_040.ctl
{
  printf 'Processing data file %s.\n' data.csv
  loading
  totals 1 0 0 71040.err
  updating
  printf '    Email=%s\n' ''
  printf '    Fax=%s\n' ''
  printf '\nNote - the following action(s) need to be taken.\n'
  printf '    Edit the control file to include either a Contact Email or Fax #.\n'
} >expected/stdout
{
  printf '[Institution]\nVARNID=1234\n\n[Data]\nRecordType=71040\nFormat=csv\n\n'
  printf '[Control]\nNumberOfRecords=1\nChecksum=%s\nAutoControl=True\nTransaction=Amend\nSubmitted=2006-10-01\n\n' "$sum"
  printf '[Contact]\nFax=\nName=Pat Smith\nTelephone=01234 567890\nEmail=\n\n'
} | crlf >expected/files/1234_040.ctl
