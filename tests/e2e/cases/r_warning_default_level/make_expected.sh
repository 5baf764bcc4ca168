#!/usr/bin/env bash
# Writes in/ and expected/ of this case: with the default warning
# level 10 the warning 29100 (severity 9) is neither written nor counted.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -n -i1 -i6 -i17' 1
warning_and_clean_run 0
head_std | crlf >expected/files/71040.err
