#!/usr/bin/env bash
# Checks a manual page made from docs/man/validator.1.in: it formats without a
# warning, every switch of the program's usage text (what the program prints
# when run without arguments) has an entry of its own, and every message the
# engine writes to standard error is among its DIAGNOSTICS; with the built
# data files, what the program prints and answers in some runs is what the
# page says.
set -u
usage() {
  cat <<'USAGE'
Usage: check_man_page.sh GROFF PROGRAM PAGE [REFERENCE DATA_DIR [BUILT_DATA_DIR]]

Formats PAGE with GROFF (-man -ww) and fails on any warning; then checks that
each switch listed in the usage text of PROGRAM heads an entry of the page,
and that the fixed text of every message the engine (engine/ of this source
tree) writes to standard error stands in the page's DIAGNOSTICS.
With REFERENCE (the program's record reference tool) and DATA_DIR (its rule
texts), also checks that the record facts the page states (the number of
fields, the length of a fixed-length line, the control file's record number)
are those of the compiled record definition.  With BUILT_DATA_DIR (the data
files of the build, samples included), also runs PROGRAM there and checks
that the page gives what it prints for -a0 and for a control file it does
not update, and the exit status and status key of some fatal errors of
database mode.
Prints the number of checks passed and failed; exit status 1 when one failed.
USAGE
}
case ${1:-} in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 3 ] && [ $# -ne 5 ] && [ $# -ne 6 ]; then usage >&2; exit 2; fi
groff=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")  # run in its own folder
page=$3
engine=$(cd "$(dirname "$0")/../engine" && pwd)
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

# The page's text with its blanks and line ends run together, and one
# section of it (from its heading to the next one).
tr -s ' \n' ' ' < "$work/page.txt" > "$work/page.line"
section() {
  "$python" - "$work/page.txt" "$1" <<'PY'
import re, sys
text = open(sys.argv[1], encoding='utf-8').read()
m = re.search(r'^%s\n(.*?)(?=^\S)' % re.escape(sys.argv[2]), text, re.S | re.M)
print(' '.join(m.group(1).split()) if m else '')
PY
}
section DIAGNOSTICS > "$work/diagnostics"
if [ ! -s "$work/diagnostics" ]; then fail "$page: no DIAGNOSTICS section"; fi

# Every message of standard error in the engine's sources: the string
# literals of each out_format or out_write to out_stderr and of each
# complain (the command line's messages).  The fixed pieces of each (the text
# between its conversions, blanks run together) stand in DIAGNOSTICS, so that
# a message added to the engine fails here until the page names it.  The
# banner and the line database mode writes for a fatal error are no
# diagnostics.
if "$python" - "$work/diagnostics" $(find "$engine" -name '*.cpp' | sort) > "$work/messages.out" <<'PY'
import re, sys
diagnostics = open(sys.argv[1], encoding='utf-8').read()
banner = {'VARN Record Validation Program', 'Validation Rules Version', 'Date written:'}
conversion = re.compile(r'%[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z)?[diouxXcsfp%]')
# A message is written to standard error by a call, or is a failure's
# message: a row of the failures' table or a message the rows share.
call = re.compile(r'\b(?:out_format|out_write)\s*\(\s*out_stderr\s*,|\bcomplain\s*\(|'
                  r'^\s*\{k[A-Za-z]+,\s*(?=")|\bconstexpr const char\* kCant[A-Za-z]+ =\s*(?=")', re.M)
literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')

def without_comments(source):
    out, i, n = [], 0, len(source)
    while i < n:
        if source.startswith('//', i):
            i = source.find('\n', i)
            i = n if i < 0 else i
        elif source.startswith('/*', i):
            i = source.find('*/', i + 2)
            i = n if i < 0 else i + 2
        elif source[i] in '"\'':
            quote, j = source[i], i + 1
            while j < n and source[j] != quote:
                j += 2 if source[j] == '\\' else 1
            out.append(source[i:j + 1])
            i = j + 1
        else:
            out.append(source[i])
            i += 1
    return ''.join(out)

def call_text(source, start):
    if source[start:start + 1] == '"':  # a row of the table or a shared message: its one literal
        return source[start:literal.match(source, start).end()]
    depth, i = 1, start
    while i < len(source) and depth:
        c = source[i]
        if c == '"':
            i = literal.match(source, i).end()
            continue
        depth += c == '('
        depth -= c == ')'
        i += 1
    return source[start:i]

missing = 0
found = 0
for path in sys.argv[2:]:
    source = without_comments(open(path, encoding='utf-8').read())
    for m in call.finditer(source):
        for lit in literal.finditer(call_text(source, m.end())):
            text = lit.group(1).encode().decode('unicode_escape')
            found += 1
            for piece in conversion.split(text):
                piece = ' '.join(piece.split())
                if len(piece) < 4 or set(piece) <= set('# ') or piece in banner:
                    continue
                if piece not in diagnostics:
                    print('%s: "%s" of "%s"' % (path.rsplit('/', 1)[-1], piece, lit.group(1)))
                    missing += 1
# The engine's messages were found at all (a scan of no file would pass).
if found < 10:
    print('only %d messages found in the engine\'s sources' % found)
    missing += 1
sys.exit(1 if missing else 0)
PY
then
  passed=$((passed + 1))
else
  while read -r line; do fail "$page: DIAGNOSTICS lacks $line"; done < "$work/messages.out"
fi

# The record facts the page states, against the record definition as the
# reference tool prints it.
if [ $# -ge 5 ]; then
  if "$4" --json "$5" > "$work/reference.json"; then
    read -r fields length number < <("$python" -c '
import json, sys
r = json.load(open(sys.argv[1]))
print(len(r["fields"]), r["record_length"], "%03u" % r["record_number"])' "$work/reference.json")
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

# Runs of the program in a working folder of the built data files.
if [ $# -eq 6 ]; then
  run=$work/run
  mkdir "$run"
  cp "$6"/*.csv "$6"/*.bin "$run/"
  code=$(basename "$program")
  # The first line of the record's sample, which passes every rule.
  for sample in "$6"/samples/*.csv; do
    [ "$(head -c 5 "$sample")" = "$code" ] && head -n 1 "$sample" > "$run/line.csv"
  done
  [ -s "$run/line.csv" ] || fail "$6/samples: no sample of record $code"

  # -a0 is refused as a switch not recognised, with the message the page gives.
  (cd "$run" && "$program" line.csv -a0 > /dev/null 2> err.txt)
  said=$(grep -m1 'switch' "$run/err.txt")
  if [ -n "$said" ] && grep -qF -- "$said" "$work/page.line"; then
    passed=$((passed + 1))
  else
    fail "$page: does not give what $code prints for -a0: \"$said\""
  fi

  # An institution identifier not usable in a file name: the line the run
  # prints in place of the control file, the identifier cut out, stands in
  # CONTROL FILE.
  sed 's/^\([^,]*\),[^,]*,/\1,0.12,/' "$run/line.csv" > "$run/institution.csv"
  (cd "$run" && "$program" institution.csv -c -q > out.txt 2> /dev/null)
  said=$(grep -m1 'Control file' "$run/out.txt")
  section "CONTROL FILE" > "$work/control"
  if [ -n "$said" ] && grep -qF -- "${said%%0.12*}" "$work/control" &&
     grep -qF -- "${said#*0.12}" "$work/control"; then
    passed=$((passed + 1))
  else
    fail "$page: CONTROL FILE does not give what $code prints for INSTID 0.12: \"$said\""
  fi

  # Fatal errors of database mode: the exit status and the name the status
  # file gives it stand together in EXIT STATUS.
  section "EXIT STATUS" > "$work/exit"
  # batch number|further switches|what the case is
  cases=("1||no -o")
  [ -c /dev/full ] && cases+=("2|-o/dev/full|a database output file that cannot be written")
  for c in "${cases[@]}"; do
    IFS='|' read -r batch switches what <<< "$c"
    (cd "$run" && "$program" line.csv "-f$batch" $switches > /dev/null 2>&1)
    status=$?
    name=$(sed -n 's/^InternalError=\(.*\)\r$/\1/p' "$run/$(printf '%08u' "$batch").INF" 2> /dev/null)
    if [ -n "$name" ] && grep -qF -- "$status $name" "$work/exit"; then
      passed=$((passed + 1))
    else
      fail "$page: EXIT STATUS does not give $status ${name:-(no InternalError key)} for $what"
    fi
  done
fi
finish
