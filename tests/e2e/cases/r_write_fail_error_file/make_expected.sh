#!/usr/bin/env bash
# Writes in/ and expected/ of this case: the error file is a link to
# /dev/full, so its writes fail: "Can't write: 71040.err" and internal error 5,
# exit status -1, and no totals (the failure is found before the end of run
# reports).  Quiet, so standard output holds only what comes before the
# header.
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
five_lines >in/data.csv
echo '71040 data.csv -q -n -i1 -i6' >cmd
echo 255 >expected/status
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
