# Sourced by the test scripts of tools/: a temporary folder $work removed at
# exit, the Python to run ($PYTHON, as CMake found it, or python3), and the
# count of checks passed and failed.  Run as a command of its own it only
# prints its usage text.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  usage() {
    cat <<'USAGE'
Usage: . test_support.sh   (sourced by a test script, not run)

Gives the test script that sources it a temporary folder $work, removed when
the script exits; $python, the Python to run ($PYTHON or python3); the
counts $passed and $failed; fail MESSAGE, which prints "FAIL: MESSAGE" and
counts a failed check; and finish, which prints the counts and returns 1
when a check failed.
USAGE
  }
  case ${1:-} in
    -h|--help) usage; exit 0 ;;
  esac
  usage >&2
  exit 2
fi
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
