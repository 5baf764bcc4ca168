#!/usr/bin/env bash
# Runs a validator on a bundled sample in a scratch working folder laid out as
# a user has it: the program with its data files beside it.
set -u
usage() {
  cat <<'EOF'
Usage: run_sample.sh BUILD_DIR contract|person|database

Runs a validator of BUILD_DIR on a bundled sample in the scratch folder
out/sample-MODE/ (emptied first), with the data files beside it, and shows
the console output and the files the run wrote:
  contract   ./71040 contract_sample.csv -x
  person     ./71030 person_sample.csv -x
  database   ./71040 contract_sample.csv -f42 -ocontract.db
EOF
}
case ${1:-} in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 2 ]; then usage >&2; exit 2; fi
build=$1
mode=$2
case $mode in
  contract|person|database) ;;
  *) echo "unknown sample: $mode (contract, person or database)" >&2; exit 2 ;;
esac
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
esac
exit 0
