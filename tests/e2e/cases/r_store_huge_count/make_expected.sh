#!/usr/bin/env bash
# Writes in/ and expected/ of this case: an error text store of 12 bytes whose
# count is 4294967280: damaged, found without allocating for the count first
# ("Can't read: 71040.bin", IERR_FINPUT, not a memory error).
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

store_unreadable
cat >setup <<'SETUP'
# Error text store 71040.bin: a count of 4294967280 and two rule numbers.
perl -e 'print pack("N", 4294967280), pack("NN", 29016, 29018)' >71040.bin
SETUP
