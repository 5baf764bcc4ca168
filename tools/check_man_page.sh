#!/usr/bin/env bash
# Checks a manual page made from docs/man/validator.1.in: it formats without a
# warning, and every switch of the program's usage text (what the program
# prints when run without arguments) has an entry of its own.
set -u
usage() {
  cat <<'USAGE'
Usage: check_man_page.sh GROFF PROGRAM PAGE

Formats PAGE with GROFF (-man -ww) and fails on any warning; then checks that
each switch listed in the usage text of PROGRAM heads an entry of the page.
Prints the number of checks passed and failed; exit status 1 when one failed.
USAGE
}
case ${1:-} in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 3 ]; then usage >&2; exit 2; fi
groff=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")  # run in its own folder
page=$3
. "$(dirname "$0")/test_support.sh"

if "$groff" -man -Tutf8 -ww -z "$page" 2> "$work/warnings" && [ ! -s "$work/warnings" ]; then
  passed=$((passed + 1))
else
  fail "$page: groff warns: $(cat "$work/warnings")"
fi

# The page as text, and the switches of the usage text (a tab, a minus sign
# and the switch's letters, up to "<" or a tab): -b, -e, ... -tc, -tf, -uc ...
"$groff" -man -Tascii -P-c -P-b -P-u "$page" 2> /dev/null > "$work/page.txt"
(cd "$work" && "$program" > /dev/null 2> usage.txt)
switches=$(grep -oE $'^\t-[a-z]+' "$work/usage.txt" | tr -d '\t')
if [ "$(echo "$switches" | wc -w)" -lt 18 ]; then
  fail "$program: only $(echo "$switches" | wc -w) switches found in its usage text"
fi
# An entry is a line indented by seven blanks that begins with the switch, or
# names it after a comma ("-tc, -tt, -tf").
for s in $switches; do
  if grep -qE -- "^ {7}(-[a-z]+[a-z]*, )*$s([a-z]*)?( |,|\$)" "$work/page.txt"; then
    passed=$((passed + 1))
  else
    fail "$page: no entry for $s of the usage text"
  fi
done
finish
