#!/usr/bin/env bash
# Writes in/ and expected/ of this case: standard layout L1 with error texts (-x):
# a text from the store, a text of exactly 32 characters and the not-found
# text of rules the store does not hold.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -x -n -i1 -i6' 0
two_text_store_setup >setup
five_lines_run 2
{ head_x; five_errors_x l1; } | crlf >expected/files/71040.err
