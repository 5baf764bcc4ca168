#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the database-input error report
# (-h, layout L2): the data right-aligned in 100 characters.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
five_lines >in/data.csv
echo '71040 data.csv -h -n -i1 -i6' >cmd
echo 0 >expected/status
banner >expected/stderr
run_output .XXXX 5 4 0 71040.err >expected/stdout
{ head_h; five_errors l2; } | crlf >expected/files/71040.err
