#!/usr/bin/env bash
# Writes in/ and expected/ of this case: output format -ut has no
# layout of its own: the standard header and layout L1.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -ut -n -i1 -i6' 0
five_lines_run
{ head_std; five_errors l1; } | crlf >expected/files/71040.err
