#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the database-input error report
# (-h, layout L2): the data right-aligned in 100 characters.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -h -n -i1 -i6' 0
five_lines_run
{ head_h; five_errors l2; } | crlf >expected/files/71040.err
