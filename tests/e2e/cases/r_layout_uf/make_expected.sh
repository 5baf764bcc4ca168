#!/usr/bin/env bash
# Writes in/ and expected/ of this case: fixed-column English-text lines
# (-uf): the bracketed data of 41 characters in full, of 42 and more cut to 41
# and "...>"; the English text padded to 500.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -uf -n -i1 -i6' 0
c41=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcde
{
  line 71999 1234 0012340000001 C1 2 XXX XXXXXXX          # 29016
  line 71040 1234 0012340000002 C2 "$c41" XXX XXXXXXX     # 29027, 41 characters
  line 71040 1234 0012340000003 C3 "${c41}f" XXX XXXXXXX  # 29027, 42 characters
} >in/data.csv
expect_console XXX 3 3 0 71040.err
UF='%08lu %-16s %03u %-8s %06u %04u %-40s %-500s\n'
{
  printf '%-8s %-16s %-3s %-8s %-6s %-4s %-40s %-500s\n' Record ID Fld Abbrev Error Sev. Data 'English Text of Rule'
  printf "$UF" 1 0012340000001 1 RECID 29016 99 '<71999>' 'This field must contain a valid code.'
  printf "$UF" 2 0012340000002 6 TERMS 29027 99 "<$c41>" 'This field must contain a valid code.'
  printf "$UF" 3 0012340000003 6 TERMS 29027 99 "<$c41...>" 'This field must contain a valid code.'
} | crlf >expected/files/71040.err
