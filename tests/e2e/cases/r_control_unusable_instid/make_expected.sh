#!/usr/bin/env bash
# Writes in/ and expected/ of this case: an institution identifier
# with a character other than A-Z, a-z, 0-9 ("12.4") is not used in a file
# name: no control file is written, a notice stands in place of the control
# file steps, and no action note follows.
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

control_case 12.4
ctl_not_written 12.4
