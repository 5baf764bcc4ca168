#!/usr/bin/env bash
# Writes in/ and expected/ of this case: a normal run of the contract
# validator restricted to RECID and TERMS, standard layout L1 without error
# texts.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -n -i1 -i6' 0
five_lines_run
awk -F, 'NF != 32 { exit 1 }' in/data.csv
{ head_std; five_errors l1; } | crlf >expected/files/71040.err
