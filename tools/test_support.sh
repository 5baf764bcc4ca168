# Sourced by the test scripts of tools/: a temporary folder $work removed at
# exit, the Python to run ($PYTHON, as CMake found it, or python3), and the
# count of checks passed and failed.
python=${PYTHON:-python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
passed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
# Prints the counts; the exit status is 1 when a check failed.
finish() {
  echo "$passed passed, $failed failed"
  [ $failed -eq 0 ]
}
