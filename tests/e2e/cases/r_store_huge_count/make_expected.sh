#!/usr/bin/env bash
# Writes in/ and expected/ of this case: an error text store of 12 bytes whose
# count is 4294967280: damaged, found without allocating for the count first
# ("Can't read: 71040.bin", IERR_FINPUT, not a memory error).
# Every expected line is printed with the report's own format.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh
rm -rf in expected && mkdir -p in expected/files

lookup_files
line 71040 1234 0012340000001 C1 1 XXX XXXXXXX >in/data.csv
rule_texts >in/71040rl.csv
echo '71040 data.csv -f7 -oout.txt' >cmd
store_unreadable
