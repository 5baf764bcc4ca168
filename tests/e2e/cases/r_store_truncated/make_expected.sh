#!/usr/bin/env bash
# Writes in/ and expected/ of this case: an error text store whose count
# says 3 texts but that holds only 2 (80 of 4 + 36 * 3 = 112 bytes) is damaged:
# "Can't read: 71040.bin" and IERR_FINPUT.  Database mode, where the loader
# prints nothing else: the filler line of a start-up error has line number
# 0, and the status file holds only the Flags key.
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
