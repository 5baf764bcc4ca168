#!/usr/bin/env bash
# Checks that docs/71040.md and docs/71030.md are what the reference tools
# print from the tables compiled into the programs and the texts in data/, and
# that the tools' JSON parses and holds the layout of each record; with
# --update, writes the two files instead.
set -u
usage() {
  cat <<'EOF'
Usage: check_reference_docs.sh [--update] SOURCE_DIR REFERENCE_71040 REFERENCE_71030

Compares SOURCE_DIR/docs/NNNNN.md with the output of REFERENCE_NNNNN --markdown
SOURCE_DIR/data/ for both records and checks the --json output; exit status 1
when a file differs or the JSON is wrong.  With --update the two Markdown files
are written from the tools' output instead (cmake --build BUILD --target
reference_docs does that).
EOF
}
update=0
case ${1:-} in
  -h|--help) usage; exit 0 ;;
  --update) update=1; shift ;;
esac
if [ $# -ne 3 ]; then usage >&2; exit 2; fi
source_dir=$1
. "$(dirname "$0")/test_support.sh"

for pair in "71040 $2" "71030 $3"; do
  read -r code tool <<< "$pair"
  doc=$source_dir/docs/$code.md
  if ! "$tool" --markdown "$source_dir/data/" > "$work/$code.md"; then
    fail "$code: the reference tool refused the shipped data (see above)"
    continue
  fi
  if [ $update -eq 1 ]; then
    mkdir -p "$source_dir/docs" && cp "$work/$code.md" "$doc.tmp" && mv "$doc.tmp" "$doc" &&
      echo "wrote $doc" || fail "$code: could not write $doc"
    continue
  fi
  if cmp -s "$work/$code.md" "$doc"; then
    passed=$((passed + 1))
  else
    diff -u "$doc" "$work/$code.md" | head -40
    fail "$doc differs from the reference tool's output: cmake --build BUILD --target reference_docs writes it"
  fi

  # The JSON parses, and holds the record's layout as it is defined: the
  # field count, the line length and the fields that end it, the rule count,
  # one rule's field and severity, and the rule list of each field in the
  # order of the rule rows.
  "$tool" --json "$source_dir/data/" > "$work/$code.json"
  if ! "$python" -m json.tool "$work/$code.json" > /dev/null; then
    fail "$code: the JSON does not parse"
    continue
  fi
  if "$python" - "$work/$code.json" "$code" <<'EOF'
import json, sys
with open(sys.argv[1], encoding='utf-8') as f:
    ref = json.load(f)
code = sys.argv[2]
# record code: fields, length, rules, last field (name, start, width),
# a rule (number, field, name, severity), a field's rules in summary order
facts = {
    '71040': (32, 126, 84, ('CCPROP3', 122, 5), (29100, 17, 'SALREF', 9),
              (4, [29021, 29022, 29023, 29025, 29024])),
    '71030': (23, 88, 48, ('TOTSAL', 82, 7), (28994, 20, 'LEDEST', 98),
              (3, [29004, 29007, 29006, 29008, 29005])),
}[code]
problems = []
def expect(what, got, wanted):
    if got != wanted:
        problems.append('%s: %r, expected %r' % (what, got, wanted))
expect('keys', list(ref), ['record', 'record_number', 'rules_version', 'date_written',
                          'record_length', 'fields', 'rules'])
expect('record', ref['record'], code)
expect('fields', len(ref['fields']), facts[0])
expect('record_length', ref['record_length'], facts[1])
expect('rules', len(ref['rules']), facts[2])
last = ref['fields'][-1]
expect('last field', (last['name'], last['start'], last['width']), facts[3])
rule = [r for r in ref['rules'] if r['rule'] == facts[4][0]]
expect('rule %d' % facts[4][0], [(r['rule'], r['field'], r['name'], r['severity']) for r in rule],
       [facts[4]])
expect('rules of field %d' % facts[5][0], ref['fields'][facts[5][0] - 1]['rules'], facts[5][1])
expect('field keys', list(ref['fields'][0]), ['number', 'name', 'start', 'width', 'holds', 'rules'])
expect('rule keys', list(ref['rules'][0]),
       ['rule', 'field', 'name', 'severity', 'short_text', 'message'])
# Every field starts where the one before it ends; the rule rows, field by
# field, are the fields' rule lists one after the other.
expect('starts', [f['start'] for f in ref['fields']],
       [1] + [f['start'] + f['width'] for f in ref['fields'][:-1]])
expect('rule order', [r['rule'] for r in ref['rules']],
       [n for f in ref['fields'] for n in f['rules']])
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
EOF
  then
    passed=$((passed + 1))
  else
    fail "$code: the JSON does not hold the record's layout"
  fi
done

[ $update -eq 1 ] && exit $((failed > 0))
finish
