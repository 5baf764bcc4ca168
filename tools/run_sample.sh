#!/usr/bin/env bash
# Runs a validator on a bundled sample in a scratch working folder laid out as
# a user has it: the program with its data files beside it.
#   run_sample.sh BUILD_DIR contract|person|database
set -u
build=${1:-build}
mode=${2:-contract}
work=out/sample-$mode
rm -rf "$work"
mkdir -p "$work"
cp "$build/71040" "$build/71030" "$build"/data/*.csv "$build"/data/*.bin "$build"/data/samples/*.csv \
   "$build"/data/samples/*.txt "$work/"
cd "$work" || exit 1
echo "== in $work"
case $mode in
  contract)
    echo "== ./71040 contract_sample.csv -x"
    ./71040 contract_sample.csv -x
    echo "== exit status $? (0: errors were found, 1: none)"
    echo "== 71040.err"
    cat 71040.err
    ;;
  person)
    echo "== ./71030 person_sample.csv -x"
    ./71030 person_sample.csv -x
    echo "== exit status $? (0: errors were found, 1: none)"
    echo "== 71030.err"
    cat 71030.err
    ;;
  database)
    echo "== ./71040 contract_sample.csv -f42 -ocontract.db  (database mode)"
    ./71040 contract_sample.csv -f42 -ocontract.db 2>report.txt
    echo "== exit status $?"
    for f in report.txt 00000042.ERRORS 00000042.WARNINGS 00000042.SUMMARY 00000042.INF contract.db; do
      echo "== $f"
      cat "$f"
      echo
    done
    ;;
  *)
    echo "unknown sample: $mode (contract, person or database)"
    exit 2
    ;;
esac
exit 0
