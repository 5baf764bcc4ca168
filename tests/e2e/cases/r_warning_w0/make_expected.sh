#!/usr/bin/env bash
# Writes in/ and expected/ of this case: warning level 0 writes and
# counts the warning 29100 (severity 9) of SALREF; a run with only warnings
# ends with status 1 and its progress shows no "X".
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -n -i1 -i6 -i17 -w0' 1
warning_and_clean_run 1
{ head_std; warning_l1; } | crlf >expected/files/71040.err
