#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the error file is a link to
# /dev/full, so its writes fail: "Can't write: 71040.err" and internal error 5,
# exit status -1, and no totals (the failure is found before the end of run
# reports).  Quiet, so standard output holds only what comes before the
# header.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -q -n -i1 -i6' 255
cat >setup <<'SETUP'
# The error file goes to a full device.
ln -s /dev/full 71040.err
SETUP
five_lines >in/data.csv
{
  banner
  printf "Can't write: %s\n" 71040.err
  printf '%s- Internal Error: #%u\n' 71040 5
} >expected/stderr
{
  processing
  loading
} >expected/stdout
rmdir expected/files
