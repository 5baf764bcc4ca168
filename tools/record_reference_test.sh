#!/usr/bin/env bash
# Tests of the reference tool on copies of the shipped rule texts and valid
# entries of the contract record: each disagreement between the rule table,
# the field notes and the files is refused (exit status 1, a message naming
# it, nothing on standard output); texts with quotes, backslashes, a tab and
# Markdown's own characters come out escaped and whole; a rule text file with
# CR LF line ends reads as with LF; the code tables the notes name are written
# out from the tables.
set -u
usage() {
  cat <<'EOF'
Usage: record_reference_test.sh DATA_DIR REFERENCE_71040

Runs REFERENCE_71040 on changed copies of errors_71040.txt, 71040rl.csv and
71040va.csv from DATA_DIR, in a temporary folder; prints the number of checks passed and
failed, and exits with status 1 when one failed.
EOF
}
case ${1:-} in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 2 ]; then usage >&2; exit 2; fi
data=$1
tool=$2
. "$(dirname "$0")/test_support.sh"

# A fresh copy of the three files in $work/d.
fresh() {
  rm -rf "$work/d"
  mkdir "$work/d"
  cp "$data/errors_71040.txt" "$data/71040rl.csv" "$data/71040va.csv" "$work/d/"
}

# --- refusals: name|file changed|sed script|message expected on standard error
tab=$'\t'
cases=(
  "short text missing|errors_71040.txt|/^29016${tab}/d|errors_71040.txt: no short text for rule 29016"
  "short text for no rule|errors_71040.txt|\$a 29999${tab}no such rule|rule 29999 is not in the rule table"
  "message missing|71040rl.csv|/^29018,/d|71040rl.csv: no message for rule 29018"
  "message for no rule|71040rl.csv|\$a 29999,RECID,99,none,\"No such rule\"|71040rl.csv:86: rule 29999 is not in the rule table"
  "message given twice|71040rl.csv|\$a 29094,RECID,99,again,\"Again\"|71040rl.csv:86: rule 29094 is given twice (first on line 2)"
  "field differs|71040rl.csv|s/^29017,RECID,/29017,INSTID,/|rule 29017: field INSTID, the rule table has RECID"
  "severity differs|71040rl.csv|s/^29100,SALREF,9,/29100,SALREF,99,/|rule 29100: severity 99, the rule table has 9"
  "message not quoted|71040rl.csv|s/^29019,\\(.*\\),\"\\(.*\\)\"\$/29019,\\1,\\2/|71040rl.csv:6: rule 29019: not rule,field,severity,name,\"message\""
  "line without a rule number|71040rl.csv|3s/^/x/|71040rl.csv:3: line does not begin with a rule number"
  "valid entry for no field|71040va.csv|1s/^RECID,/RECIDS,/|71040va.csv:1: RECIDS names no field of the record"
  "valid entry without its third column|71040va.csv|s/^TERMS,2,.*/TERMS,2/|: not field,code,description"
  "valid entry in double quotes|71040va.csv|s/^TERMS,2,/TERMS,\"2\",/|: not field,code,description"
  "code given twice|71040va.csv|\$a TERMS,1,Full-time again|code 1 of TERMS is given twice"
  "code wider than its field|71040va.csv|\$a TERMS,12,Twelve|code \"12\" of TERMS is not 1 to 1 characters"
  "no codes for a field whose note takes one|71040va.csv|/^SMPH,/d|field notes: SMPH takes a code listed in 71040va.csv, which lists none for it"
  "codes for a field whose note takes none|71040va.csv|\$a CAMPID,A,Campus A|71040va.csv lists codes for CAMPID, whose note does not say"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name file script message <<< "$c"
  fresh
  sed -i "$script" "$work/d/$file"
  if cmp -s "$work/d/$file" "$data/$file"; then fail "$name: the fixture did not change $file"; continue; fi
  for format in --json --markdown; do
    "$tool" $format "$work/d" > "$work/out" 2> "$work/err"
    status=$?
    if [ $status -ne 1 ]; then fail "$name $format: exit status $status, expected 1"; continue 2; fi
    if [ -s "$work/out" ]; then fail "$name $format: printed a reference"; continue 2; fi
  done
  if ! grep -qF "$message" "$work/err"; then fail "$name: message '$(cat "$work/err")'"; continue; fi
  passed=$((passed + 1))
done

# --- the texts as they stand.  Rule 29094 (the first rule, field RECID) gets
# the short text  a|b*c_d  and the message  Say "hi" \ then<tab>go <b>&amp; 1<2
fresh
sed -i "s/^29094${tab}.*/29094${tab}a|b*c_d/" "$work/d/errors_71040.txt"
sed -i 's/^29094,.*/29094,RECID,99,x,"Say "hi" \\ then\tgo <b>\&amp; 1<2"/' "$work/d/71040rl.csv"
if ! "$tool" --json "$work/d" > "$work/out.json" 2> "$work/err"; then
  fail "escaping: the tool refused the texts: $(cat "$work/err")"
elif ! "$python" - "$work/out.json" <<'EOF'
import json, sys
rule = json.load(open(sys.argv[1], encoding='utf-8'))['rules'][0]
wanted = {'rule': 29094, 'in_error_lines': '029094', 'field': 1, 'name': 'RECID', 'severity': 99,
          'short_text': 'a|b*c_d',
          'message': 'Say "hi" \\ then\tgo <b>&amp; 1<2'}
if rule != wanted:
    print('JSON rule:', rule)
    sys.exit(1)
text = open(sys.argv[1], encoding='utf-8').read()
if '"message": "Say \\"hi\\" \\\\ then\\u0009go <b>&amp; 1<2"' not in text:
    print('JSON escapes: the tab is not written as \\u0009, or quotes and backslashes are not escaped')
    sys.exit(1)
EOF
then
  fail "escaping: JSON"
else
  passed=$((passed + 1))
fi
# Markdown: "|", "*", "_" and "\" escaped, "<" escaped before a letter only,
# "&" before a letter, the tab a blank.
row='| 29094 | 029094 | 1 RECID | 99 | a\|b\*c\_d | Say "hi" \\ then go \<b>\&amp; 1<2 |'
if "$tool" --markdown "$work/d" > "$work/out.md" && grep -qxF "$row" "$work/out.md"; then
  passed=$((passed + 1))
else
  fail "escaping: Markdown row: $(grep '^| 29094 ' "$work/out.md")"
fi

# --- The code tables the field notes name, written out: the institution
# codes of STAFFID's rule 29022 ("1001" twice, 1002 to 1208 without 1005,
# 1093, 1130 and 1166, then 3001) as ranges, and the listed ACT codes.
fresh
"$tool" --json "$work/d" > "$work/terms.json"
if "$python" - "$work/terms.json" <<'EOF'
import json, sys
fields = {f['name']: f['holds'] for f in json.load(open(sys.argv[1], encoding='utf-8'))['fields']}
wanted = {'STAFFID': '(1001-1004, 1006-1092, 1094-1129, 1131-1165, 1167-1208 or 3001)',
          'ACEMPFUN': 'one of 1, 2B, 3A, 3B, 3C, 4A, 4B, 5-9 or XX (rule 29090)'}
bad = [name for name, text in wanted.items() if text not in fields[name]]
for name in bad:
    print(name, fields[name])
sys.exit(1 if bad else 0)
EOF
then
  passed=$((passed + 1))
else
  fail "note terms: the code tables are not written out as worked out"
fi

# --- CR LF line ends in the rule text file read as LF ones.
fresh
"$tool" --json "$work/d" > "$work/lf.json"
sed -i 's/$/\r/' "$work/d/71040rl.csv"
"$tool" --json "$work/d" > "$work/crlf.json"
if [ -s "$work/lf.json" ] && cmp -s "$work/lf.json" "$work/crlf.json"; then
  passed=$((passed + 1))
else
  fail "CR LF: the reference differs from the one of LF line ends"
fi

finish
