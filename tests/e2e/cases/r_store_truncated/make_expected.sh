#!/usr/bin/env bash
# Writes in/ and expected/ of this case: an error text store whose count
# says 3 texts but that holds only 2 (80 of 4 + 36 * 3 = 112 bytes) is damaged:
# "Can't read: 71040.bin" and IERR_FINPUT.  Database mode, where the loader
# prints nothing else: the filler line of a start-up error has line number
# 0, and the status file holds only the Flags key.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

store_unreadable
cat >setup <<SETUP
# Error text store 71040.bin with a count of 3 and three rule numbers but the
# text slots of only two (big-endian integers, 32-byte slots).
perl -e 'print pack("N", 3), pack("NNN", 29016, 29018, 29027),
               pack("a32", "$text_29016"),
               pack("a32", "$text_29018")' >71040.bin
SETUP
