#!/usr/bin/env bash
# Writes in/ and expected/ of this case: with -h a warning whose
# severity equals the warning level (-w9) is counted but not written.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -n -i1 -i6 -i17 -h -w9' 1
warning_and_clean_run 1
head_h | crlf >expected/files/71040.err
