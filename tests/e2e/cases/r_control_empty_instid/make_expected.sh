#!/usr/bin/env bash
# Writes in/ and expected/ of this case: an empty institution identifier
# is not used in a file name either: no "_040.ctl", the notice quotes the
# empty identifier, no action note.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

control_case ''
ctl_not_written ''
