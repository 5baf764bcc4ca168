#!/usr/bin/env bash
# Checks a manual page made from docs/man/validator.1.in: it formats without a
# warning, and every switch of the program's usage text (what the program
# prints when run without arguments) has an entry of its own.
set -u
usage() {
  cat <<'USAGE'
Usage: check_man_page.sh GROFF PROGRAM PAGE [REFERENCE DATA_DIR]

Formats PAGE with GROFF (-man -ww) and fails on any warning; then checks that
each switch listed in the usage text of PROGRAM heads an entry of the page.
With REFERENCE (the program's record reference tool) and DATA_DIR (its rule
texts), also checks that the record facts the page states (the number of
fields, the length of a fixed-length line, the control file's record number)
are those of the compiled record definition.
Prints the number of checks passed and failed; exit status 1 when one failed.
USAGE
}
case ${1:-} in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 3 ] && [ $# -ne 5 ]; then usage >&2; exit 2; fi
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

# The record facts the page states, against the record definition as the
# reference tool prints it.
if [ $# -eq 5 ]; then
  if "$4" --json "$5" > "$work/reference.json"; then
    read -r fields length number < <("$python" -c '
import json, sys
r = json.load(open(sys.argv[1]))
print(len(r["fields"]), r["record_length"], "%03u" % r["record_number"])' "$work/reference.json")
    tr -s ' \n' ' ' < "$work/page.txt" > "$work/page.line"
    for fact in "$fields fields, $length characters in the fixed-length layout" \
                "(1 to $fields)" "institution_$number.ctl"; do
      if grep -qF -- "$fact" "$work/page.line"; then
        passed=$((passed + 1))
      else
        fail "$page: does not say \"$fact\", as the record definition has it"
      fi
    done
  else
    fail "$4 --json $5 failed"
  fi
fi
finish
