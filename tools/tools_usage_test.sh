#!/usr/bin/env bash
# Tests the command lines of the scripts in tools/: every script (each .sh
# and .py file) answers --help with its usage text on standard output and
# exit status 0, and the scripts that write data files write nothing unless
# given a folder or --in-place (they once rewrote data/ when run without an
# argument).
set -u
usage() {
  cat <<'USAGE'
Usage: tools_usage_test.sh

Runs the checks on the scripts beside it, in a temporary folder; prints the
number of checks passed and failed, and exits with status 1 when one failed.
USAGE
}
case ${1:-} in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 0 ]; then usage >&2; exit 2; fi
tools=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "$0")/test_support.sh"

# Every script of tools/ answers --help, as the README says: each .sh and .py
# file, the helpers that others source or import among them, and any other
# file that starts with #!.
checked=" "
for script in "$tools"/*; do
  [ -f "$script" ] || continue
  name=$(basename "$script")
  case $name in
    *.sh|*.py) ;;
    *) head -c 2 "$script" | grep -q '^#!' || continue ;;
  esac
  checked+="$name "
  case $name in
    *.py) run=("$python" "$script") ;;
    *) run=(bash "$script") ;;
  esac
  (cd "$work" && "${run[@]}" --help > help.out 2> help.err)
  status=$?
  if [ $status -ne 0 ]; then fail "$name --help: exit status $status"; continue; fi
  if ! grep -qi '^usage: ' "$work/help.out"; then fail "$name --help: no usage line on standard output"; continue; fi
  if [ -s "$work/help.err" ]; then fail "$name --help: wrote to standard error"; continue; fi
  passed=$((passed + 1))
done
# The helpers that others source or import are among them.
for helper in test_support.sh output_folder.py; do
  case $checked in
    *" $helper "*) ;;
    *) fail "$helper: not checked" ;;
  esac
done

# The data writers, copied into a source tree of their own whose shipped
# files are stand-ins: name|shipped folder|a file they write there
writers=(
  "make_code_lists.py|data|71040va.csv"
  "make_samples.py|data/samples|contract_sample.csv"
)
for w in "${writers[@]}"; do
  IFS='|' read -r name shipped file <<< "$w"
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/tools" "$tree/$shipped"
  cp "$tools/$name" "$tools/output_folder.py" "$tree/tools/"
  echo "shipped" > "$tree/$shipped/$file"

  # No argument: the usage text on standard error, exit status 2, nothing written.
  (cd "$tree" && "$python" "tools/$name" > out.txt 2> err.txt)
  status=$?
  if [ $status -ne 2 ]; then fail "$name without argument: exit status $status, expected 2"
  elif [ "$(cat "$tree/$shipped/$file")" != "shipped" ]; then fail "$name without argument: $shipped/$file rewritten"
  elif [ "$(ls "$tree/$shipped" | wc -l)" -ne 1 ]; then fail "$name without argument: wrote into $shipped/"
  elif ! grep -qi '^usage: ' "$tree/err.txt"; then fail "$name without argument: no usage text on standard error"
  else passed=$((passed + 1)); fi

  # A folder: the files go there, the shipped ones stay.
  (cd "$tree" && "$python" "tools/$name" elsewhere > /dev/null 2>&1)
  status=$?
  if [ $status -ne 0 ] || [ ! -s "$tree/elsewhere/$file" ]; then fail "$name elsewhere: $file not written there"
  elif [ "$(cat "$tree/$shipped/$file")" != "shipped" ]; then fail "$name elsewhere: $shipped/$file rewritten"
  else passed=$((passed + 1)); fi

  # --in-place: the shipped files are replaced, with what a folder run writes.
  (cd "$tree" && "$python" "tools/$name" --in-place > /dev/null 2>&1)
  status=$?
  if [ $status -ne 0 ] || ! cmp -s "$tree/$shipped/$file" "$tree/elsewhere/$file"; then
    fail "$name --in-place: $shipped/$file not replaced"
  else passed=$((passed + 1)); fi
done

finish
