#!/usr/bin/env bash
# Writes in/ and expected/ of this case: a normal run of the contract
# validator restricted to RECID and TERMS, standard layout L1 without error
# texts.  Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
five_lines >in/data.csv
awk -F, 'NF != 32 { exit 1 }' in/data.csv

echo '71040 data.csv -n -i1 -i6' >cmd
echo 0 >expected/status
banner >expected/stderr
run_output .XXXX 5 4 0 71040.err >expected/stdout
{ head_std; five_errors l1; } | crlf >expected/files/71040.err
