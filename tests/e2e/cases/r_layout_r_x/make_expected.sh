#!/usr/bin/env bash
# Writes in/ and expected/ of this case: raw output (-r, layout L3) with
# error texts: no header at all, the record number 40 as a column, one blank
# before each of the two extra columns.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -r -x -n -i1 -i6' 0
two_text_store_setup >setup
five_lines_run 2
# layout L3: the record number 40 as a column after the ID
l3() { printf '%08lu %-16s %02u %03u %-8s %06u %04u %s <%s> %s %s\n' "$1" "$2" 40 "${@:3}" '    ' '    '; }
five_errors_x l3 | crlf >expected/files/71040.err
