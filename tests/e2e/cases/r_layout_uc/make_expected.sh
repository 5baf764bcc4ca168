#!/usr/bin/env bash
# Writes in/ and expected/ of this case: comma-separated English-text
# lines (-uc).  -x on the same line is switched off, so no error text store is
# given and none is loaded.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -x -uc -n -i1 -i6' 0
five_lines_run
UC='%08lu,"%-s",%03u,%-s,%06u,%04u,"%-s","%-s"\n'
{
  printf '%-s,%-s,%-s,%-s,%-s,%-s,%-s,%-s\n' Record ID Fld Abbrev Error Sev. Data 'English Text of Rule'
  printf "$UC" 2 0012340000002 1 RECID 29016 99 '<71999>' 'This field must contain a valid code.'
  printf "$UC" 3 0012340000003 1 RECID 29018 99 '<71040>' 'If TERMS=3 then this field must be 71140.'
  printf "$UC" 4 0012340000004 6 TERMS 29028 99 '<1>' 'If RECID=71140 then this field must be 3.'
  printf "$UC" 5 0012340000005 6 TERMS 29027 99 '<99>' 'This field must contain a valid code.'
} | crlf >expected/files/71040.err
