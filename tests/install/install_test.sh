#!/usr/bin/env bash
# The library from an installed prefix: cmake --install into a temporary
# prefix, which is then moved (whatever is installed finds the rest from
# where it lies); a C program compiled against the prefix's include/varn.h
# and linked with its lib/libvarn.so, and the Python module imported from
# the prefix, each run 71040 on the contract sample in a working folder laid
# out from the prefix's share/, from a folder outside the build and source
# trees.  Both must print the findings and totals that the sample's lines
# give (data/samples/EXPECTED.md).
#
#   bash install_test.sh BUILD_DIR C_COMPILER PYTHON
#
# VARN_TEST_CFLAGS: more flags for the C compiler (the sanitizers of the
# build); VARN_TEST_PRELOAD: a library Python is run with in LD_PRELOAD (the
# sanitizers' runtime, which has to come first).
set -u
usage() {
  cat <<'USAGE'
Usage: install_test.sh BUILD_DIR C_COMPILER PYTHON

Installs BUILD_DIR into a temporary prefix and runs the contract sample
through the installed library from C and from Python; prints the number of
checks passed and failed, and exits with status 1 when one failed.
USAGE
}
case ${1:-} in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 3 ]; then usage >&2; exit 2; fi
build=$(cd "$1" && pwd)
cc=$2
python=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
passed=0
check() {  # check LABEL COMMAND...: a check passes when the command does
  local label=$1
  shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $label"; failed=$((failed + 1)); fi
}

if ! cmake --install "$build" --prefix "$work/installed" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
mv "$work/installed" "$work/prefix"
prefix=$work/prefix
python_dir=$prefix/lib/python3/dist-packages

# What the install puts where.
for file in include/varn.h lib/libvarn.a lib/libvarn.so lib/libvarn.so.1 \
            lib/python3/dist-packages/varn/__init__.py lib/python3/dist-packages/varn/_installed.py; do
  check "installed $file" test -f "$prefix/$file"
done
check "lib/libvarn.so is the link to the soname" test "$(readlink "$prefix/lib/libvarn.so")" = libvarn.so.1

# A working folder, as a user lays it out from the install.
mkdir "$work/returns"
cp "$prefix/share/varn-validators/"*.csv "$prefix/share/varn-validators/"*.bin \
   "$prefix/share/varn-validators/samples/contract_sample.csv" "$work/returns/"

# What both callers print: the sample's ten errors, in report order.
cat >"$work/expected" <<'EXPECTED'
version 2.27 rules 1.3
finding 3 0210120001259 004 STAFFID 29024 error 99
finding 6 0610120001566 001 RECID 29018 error 99
finding 9 0410120001872 009 CONFTE 29035 error 99
finding 12 0910120002173 014 PSCAG 29045 error 99
finding 14 9610120002313 016 SPOINT 29049 error 99
finding 19 0210120002864 023 ENDCON 29089 error 99
finding 22 0510120003161 028 CCENTRE2 29072 error 99
finding 24 0710120003305 026 CCPROP1 29095 error 99
finding 27 9010120003617 003 CAMPID 29412 error 99
finding 27 9010120003617 023 ENDCON 29063 error 99
totals lines 30 errors 10 warnings 0 limit 0 internal error 0
status 0
EXPECTED

# Each caller runs from a folder of its own, the working folder named.
mkdir "$work/elsewhere"
cd "$work/elsewhere" || exit 2
unset VARN_LIBRARY

# C: the header and the shared library of the prefix.
# shellcheck disable=SC2086  # the flags are words
if "$cc" -std=c99 -Wall -Wextra -Werror -pedantic ${VARN_TEST_CFLAGS:-} -I"$prefix/include" \
     "$here/run_sample.c" -L"$prefix/lib" -lvarn -o "$work/run_sample" 2>"$work/cc.log"; then
  passed=$((passed + 1))
  check "the C program loads the prefix's libvarn.so.1" \
    grep -q "libvarn.so.1 => $prefix/lib/libvarn.so.1" <(LD_LIBRARY_PATH=$prefix/lib ldd "$work/run_sample")
  LD_LIBRARY_PATH=$prefix/lib "$work/run_sample" "$work/returns" >"$work/c.out" 2>&1
  check "the C program's run" diff "$work/expected" "$work/c.out"
  check "the C program's run wrote its error file" test -f "$work/returns/71040.err"
else
  cat "$work/cc.log"
  echo "FAIL: the C program against the prefix"
  failed=$((failed + 1))
fi

# Python: the package of the prefix, which finds the library beside it.
rm -f "$work/returns/71040.err"
env PYTHONPATH="$python_dir" PYTHONDONTWRITEBYTECODE=1 \
  ${VARN_TEST_PRELOAD:+LD_PRELOAD=$VARN_TEST_PRELOAD ASAN_OPTIONS=detect_leaks=0} \
  "$python" - "$work/returns" "$prefix" >"$work/py.out" 2>&1 <<'PYTHON'
import os
import sys

import varn

folder, prefix = sys.argv[1], sys.argv[2]
for name, path in (("package", varn.__file__), ("library", varn.library_path())):
    if not os.path.realpath(path).startswith(os.path.realpath(prefix) + os.sep):
        print(name, "not from the prefix:", path)
result = varn.validate("71040", "contract_sample.csv", ["-x"], folder=folder)
print("version", varn.version(), "rules", result.rules_version)
for f in result.findings:
    print("finding", f.line, f.staff_id, "%03d" % f.field_number, f.field_name, f.rule, f.severity, f.level)
t = result.totals
print("totals lines", t.lines, "errors", t.errors, "warnings", t.warnings, "limit", int(t.stopped_at_limit),
      "internal error", t.internal_error)
print("status", result.status)
PYTHON
check "the Python module's run" diff "$work/expected" "$work/py.out"
check "the Python module's run wrote its error file" test -f "$work/returns/71040.err"

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
