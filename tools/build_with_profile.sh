#!/usr/bin/env bash
# Builds the two programs with profile feedback, in three steps in one build
# folder (default build-profile):
#   1. programs that record how often each branch and call runs;
#   2. those programs run on generated training files: clean and broken
#      contract lines (comma separated and fixed length), person lines, a
#      database-mode run;
#   3. the programs built again from that record, then every test run on them.
# The answers are the same as a plain build's; only the code's layout and
# inlining follow the training.  Needs GCC.
set -euo pipefail
usage() {
  cat <<'EOF'
Usage: build_with_profile.sh [BUILD_DIR]

Builds 71040 and 71030 with profile feedback (GCC) in BUILD_DIR (default:
build-profile/ of the source tree): instrumented programs, training runs on
generated files, the programs built again from the profile, then every test
run on them.  Writes only inside BUILD_DIR.
EOF
}
case ${1:-} in
  -h|--help) usage; exit 0 ;;
  -*) usage >&2; exit 2 ;;
esac
if [ $# -gt 1 ]; then usage >&2; exit 2; fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "${1:-$root/build-profile}" && cd "${1:-$root/build-profile}" && pwd)
profile=$build/profile
train=$build/training
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

configure() {
    cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DVARN_PROFILE="$1" -DVARN_PROFILE_DIR="$profile" > /dev/null
}

echo "== 1. instrumented programs"
rm -rf "$profile" "$train"
configure generate
cmake --build "$build" --target validator_71040 validator_71030 bench_gen data_files

echo "== 2. training runs"
mkdir -p "$train"
"$build/bench/bench_gen" --seed 1 --lines 50000 --postcodes 200000 "$build/data" "$train" > /dev/null
for f in contract_clean.txt contract_clean.csv person_clean.csv contract_errors.csv; do
    [ -s "$train/$f" ] || { echo "training file $f was not written" >&2; exit 1; }
done
cp "$build/data/71040.bin" "$build/data/71030.bin" "$build/data/71040rl.csv" "$build/data/71030rl.csv" "$train/"
(
    cd "$train"
    head -n 20000 contract_errors.csv > errors_head.csv
    "$build/71040" contract_clean.txt -tf -q
    "$build/71040" contract_clean.csv -q
    "$build/71030" person_clean.csv -q
    "$build/71040" contract_errors.csv -q -e0
    "$build/71040" errors_head.csv -q -e0 -x
    "$build/71030" errors_head.csv -q -e0
    "$build/71040" errors_head.csv -f42 -odatabase.out 2> database.report
) > /dev/null 2>&1 < /dev/null || true  # broken lines end with exit codes of their own

ls "$profile"/*.gcda > /dev/null 2>&1 || { echo "the training left no profile in $profile" >&2; exit 1; }

echo "== 3. programs built from the profile"
configure use
cmake --build "$build"
ctest --test-dir "$build" -j8 --output-on-failure > "$build/tests.log" || { cat "$build/tests.log"; exit 1; }
grep 'tests passed' "$build/tests.log"
rm -rf "$train"
