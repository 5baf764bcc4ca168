#!/usr/bin/env bash
# Writes in/ and expected/ of this case: in database mode the .ERRORS
# file is a link to /dev/full: "Can't write: 00000007.ERRORS", the filler line
# of internal error 5 with the line number of the one line read, exit status
# 5 and Flags/InternalError in the status file beside the opening keys (no
# totals, no ExitCode).
set -eu
cd "$(dirname "$0")"
. ../../lib/expected.sh

new_case '71040 data.csv -f7 -oout.txt -n -i1 -i6' 5
{
  two_text_store_setup
  printf '%s\n' '# The .ERRORS file goes to a full device.' 'ln -s /dev/full 00000007.ERRORS'
} >setup
line "${clean[@]}" >in/data.csv
rule_texts >in/71040rl.csv
{
  printf "Can't write: %s\n" 00000007.ERRORS
  filler 1 5
} >expected/stderr
# RulesVersion, DateWritten, then the new Flags section first, Main reversed
{
  section Flags InternalError=IERR_FOUTPUT
  section Main "RulesVersion=$rules_version" "DateWritten=$date_written"
} | crlf >expected/files/00000007.INF
