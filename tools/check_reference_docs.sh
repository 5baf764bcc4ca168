#!/usr/bin/env bash
# Checks that docs/71040.md and docs/71030.md are what the reference tools
# print from the tables compiled into the programs and the files in data/,
# and that the tools' JSON parses and holds the layout of each record; with
# the programs, that each reference's valid line passes every rule in both
# layouts and that error lines print rule numbers as the reference gives
# them.  With --update, writes the two files instead.
set -u
usage() {
  cat <<'EOF'
Usage: check_reference_docs.sh [--update] SOURCE_DIR REFERENCE_71040 REFERENCE_71030
                                [PROGRAM_71040 PROGRAM_71030 BUILT_DATA_DIR]

Compares SOURCE_DIR/docs/NNNNN.md with the output of REFERENCE_NNNNN --markdown
SOURCE_DIR/data/ for both records and checks the --json output; exit status 1
when a file differs or the JSON is wrong.  With the programs and the data
files of their build (samples included), also runs each program in a folder
of those files on the valid line of its reference, comma separated and fixed
length, with no country switch and with -g1, and in database mode, and
expects it clean; and on its sample, whose error lines must print each rule
number as the reference gives it.  With --update the two Markdown files are
written from the tools' output instead (cmake --build BUILD --target
reference_docs does that).
EOF
}
update=0
case ${1:-} in
  -h|--help) usage; exit 0 ;;
  --update) update=1; shift ;;
esac
if [ $# -ne 3 ] && [ $# -ne 6 ]; then usage >&2; exit 2; fi
source_dir=$1
# The programs by absolute path, as they are run in a folder of their own.
absolute() { [ -n "$1" ] && echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
programs=("$(absolute "${4:-}")" "$(absolute "${5:-}")")
built_data=${6:-}
. "$(dirname "$0")/test_support.sh"

for pair in "71040 $2 0" "71030 $3 1"; do
  read -r code tool which <<< "$pair"
  program=${programs[$which]}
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
# a rule (number, field, name, severity), a field's rules in summary order,
# a field's valid entries (name, count, first code)
facts = {
    '71040': (32, 126, 84, ('CCPROP3', 122, 5), (29100, 17, 'SALREF', 9),
              (4, [29021, 29022, 29023, 29025, 29024]), ('TERMS', 3, '1')),
    '71030': (23, 88, 48, ('TOTSAL', 82, 7), (28994, 20, 'LEDEST', 98),
              (3, [29004, 29007, 29006, 29008, 29005]), ('GENDER', 3, '1')),
}[code]
problems = []
def expect(what, got, wanted):
    if got != wanted:
        problems.append('%s: %r, expected %r' % (what, got, wanted))
expect('keys', list(ref), ['record', 'record_number', 'rules_version', 'date_written',
                          'record_length', 'fields', 'rules', 'example_lines'])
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
expect('field keys', list(ref['fields'][0]),
       ['number', 'name', 'start', 'width', 'holds', 'rules', 'example', 'valid_entries'])
expect('rule keys', list(ref['rules'][0]),
       ['rule', 'in_error_lines', 'field', 'name', 'severity', 'short_text', 'message'])
name, count, first = facts[6]
entries = [f['valid_entries'] for f in ref['fields'] if f['name'] == name][0]
expect('valid entries of ' + name, (len(entries), entries[0]['code'] if entries else None), (count, first))
expect('rule numbers in error lines', [r['in_error_lines'] for r in ref['rules']],
       ['%06u' % r['rule'] for r in ref['rules']])
# The example line: the fields' examples, comma separated and padded to
# their widths.
lines = ref['example_lines']
expect('comma line', lines['comma'], ','.join(f['example'] for f in ref['fields']))
expect('fixed line', lines['fixed'], ''.join(f['example'].ljust(f['width']) for f in ref['fields']))
expect('fixed line length', len(lines['fixed']), facts[1])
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
  [ -n "$program" ] || continue

  # The valid line, run through the program in a folder of the built data
  # files: clean in both layouts, with no country switch and with -g1,
  # warnings included; and in database mode.
  run=$work/run_$code
  mkdir -p "$run"
  cp "$built_data"/*.csv "$built_data"/*.bin "$run/"
  "$python" -c '
import json, sys
lines = json.load(open(sys.argv[1], encoding="utf-8"))["example_lines"]
open(sys.argv[2], "w").write(lines["comma"] + "\n")
open(sys.argv[3], "w").write(lines["fixed"] + "\n")' "$work/$code.json" "$run/line.csv" "$run/line.txt"
  for c in "line.csv" "line.csv -g1" "line.txt -tf" "line.txt -tf -g1"; do
    (cd "$run" && "$program" $c -w0 -q > out.txt 2> err.txt)
    status=$?
    if [ $status -eq 1 ] && grep -qx "0 Errors in $code.err" "$run/out.txt" &&
       grep -qx "0 Warnings in $code.err" "$run/out.txt"; then
      passed=$((passed + 1))
    else
      fail "$code $c: the reference's valid line is not clean (exit status $status): $(grep -E '^[0-9]{8} ' "$run/$code.err" | head -3)"
    fi
  done
  (cd "$run" && "$program" line.csv -f7 -oline.db > /dev/null 2> err.txt)
  status=$?
  if [ $status -eq 1 ] && grep -q '^ExitCode=1' "$run/00000007.INF" && grep -q '^NumberOfWarnings=0' "$run/00000007.INF"; then
    passed=$((passed + 1))
  else
    fail "$code -f7: the reference's valid line is not clean in database mode (exit status $status)"
  fi

  # The record's sample breaks rules: its error lines print each rule number
  # as the reference's rules table gives it (the column Error).
  sample=$(grep -l "^$code," "$built_data"/samples/*.csv | head -n 1)
  cp "$sample" "$run/sample.csv"
  (cd "$run" && "$program" sample.csv -w0 -q > /dev/null 2>&1)
  printed=$(grep -E '^[0-9]{8} ' "$run/$code.err" | awk '{print $5}' | sort -u)
  if [ -z "$printed" ]; then
    fail "$code: its sample printed no error line"
  else
    for p in $printed; do
      if grep -qE "^\| [0-9]+ \| $p \| " "$work/$code.md"; then
        passed=$((passed + 1))
      else
        fail "$code: an error line prints the rule $p, which the reference's rules table does not give"
      fi
    done
  fi
done

[ $update -eq 1 ] && exit $((failed > 0))
finish
