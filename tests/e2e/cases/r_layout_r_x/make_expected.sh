#!/usr/bin/env bash
# Writes in/ and expected/ of this case: raw output (-r, layout L3) with
# error texts: no header at all, the record number 40 as a column, one blank
# before each of the two extra columns.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
five_lines >in/data.csv
echo '71040 data.csv -r -x -n -i1 -i6' >cmd
echo 0 >expected/status
banner >expected/stderr
run_output .XXXX 5 4 0 71040.err 2 >expected/stdout
# layout L3: the record number 40 as a column after the ID
l3() { printf '%08lu %-16s %02u %03u %-8s %06u %04u %s <%s> %s %s\n' "$1" "$2" 40 "${@:3}" '    ' '    '; }
five_errors l3 'Record type code is not listed' 'TERMS 3 needs record type 71140.' \
  'No error for 00007164           ' 'No error for 00007163           ' | crlf >expected/files/71040.err
