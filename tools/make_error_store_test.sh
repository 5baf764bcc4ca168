#!/bin/bash
# Tests of make_error_store: the bytes of a small store worked out by hand,
# and the refusals (exit status 1, a message naming the line, no store).
usage() {
  cat <<'EOF'
Usage: make_error_store_test.sh PATH_TO_make_error_store

Tests make_error_store in a temporary folder; prints the number of checks
passed and failed, and exits with status 1 when one failed.
EOF
}
case ${1:-} in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 1 ]; then usage >&2; exit 2; fi
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")  # the test runs in its own folder
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
passed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

# --- a store built from comments, blank lines, tab and blank separators, a
# text of exactly 32 characters, a carriage return, and rule 65535.
printf '# short texts\n\n29016\tRECID not a valid code\n  29017   ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\r\n65535 X\n' > "$work/ok.txt"
{
  printf '\x00\x00\x00\x03'                        # N = 3
  printf '\x00\x00\x71\x58'                        # 29016
  printf '\x00\x00\x71\x59'                        # 29017
  printf '\x00\x00\xff\xff'                        # 65535
  printf 'RECID not a valid code'; head -c 10 /dev/zero   # 22 + 10
  printf 'ABCDEFGHIJKLMNOPQRSTUVWXYZ012345'         # 32, no terminator
  printf 'X'; head -c 31 /dev/zero
} > "$work/expected.bin"
if "$tool" "$work/ok.txt" "$work/ok.bin" && cmp -s "$work/ok.bin" "$work/expected.bin"; then
  passed=$((passed + 1))
else
  fail "store bytes differ from the hand-built store"
fi

# With --pad the shorter texts are filled up to 32 characters with blanks.
{
  printf '\x00\x00\x00\x03\x00\x00\x71\x58\x00\x00\x71\x59\x00\x00\xff\xff'
  printf 'RECID not a valid code          '               # 22 + 10 blanks
  printf 'ABCDEFGHIJKLMNOPQRSTUVWXYZ012345'
  printf 'X                               '               # 1 + 31 blanks
} > "$work/expected_padded.bin"
if "$tool" --pad "$work/ok.txt" "$work/padded.bin" && cmp -s "$work/padded.bin" "$work/expected_padded.bin"; then
  passed=$((passed + 1))
else
  fail "padded store bytes differ from the hand-built store"
fi

# An empty source gives a store of N = 0 only.
: > "$work/empty.txt"
printf '\x00\x00\x00\x00' > "$work/expected_empty.bin"
if "$tool" "$work/empty.txt" "$work/empty.bin" && cmp -s "$work/empty.bin" "$work/expected_empty.bin"; then
  passed=$((passed + 1))
else
  fail "empty source"
fi

# --- refusals: name|source text|message expected on standard error
cases=(
  "r_too_long|29016 short\n29017 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\n|bad.txt:2: text longer than 32 characters"
  "r_duplicate|29016 one\n# comment\n29016 two\n|bad.txt:3: duplicate rule number 29016"
  "r_no_text|29016\n|bad.txt:1: "
  "r_not_a_number|RECID bad\n|bad.txt:1: "
)
for c in "${cases[@]}"; do
  IFS='|' read -r name text message <<< "$c"
  rm -f "$work/bad.bin"
  printf "$text" > "$work/bad.txt"
  (cd "$work" && "$tool" bad.txt bad.bin 2> err.txt)
  status=$?
  if [ $status -ne 1 ]; then fail "$name: exit status $status, expected 1"; continue; fi
  if [ -e "$work/bad.bin" ] || [ -e "$work/bad.bin.tmp" ]; then fail "$name: a store was written"; continue; fi
  if ! grep -qF "$message" "$work/err.txt"; then fail "$name: message '$(cat "$work/err.txt")'"; continue; fi
  passed=$((passed + 1))
done

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
