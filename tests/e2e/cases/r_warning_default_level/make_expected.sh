#!/usr/bin/env bash
# Writes in/ and expected/ of this case: with the default warning
# level 10 the warning 29100 (severity 9) is neither written nor counted.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -n -i1 -i6 -i17' 1
warning_and_clean >in/data.csv
expect_console .. 2 0 0 71040.err
head_std | crlf >expected/files/71040.err
