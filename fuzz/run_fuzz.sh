#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the address and undefined-behaviour
# sanitizers) in build-fuzz and runs each for a bounded time with its corpus.
#
#   FUZZ_SECONDS  seconds per target (default 60)
#   FUZZ_TARGETS  targets to run (default: all)
#   FUZZ_JOBS     targets run at once (default 1)
#   FUZZ_BUILD    build folder (default build-fuzz)
#
# New inputs are kept in build-fuzz/corpus/<target> (seeded from
# fuzz/corpus/<target>); a crash input is written as
# build-fuzz/crashes/<target>/crash-<hash> and the script fails.  Copy a
# crash input into fuzz/corpus/<target> to keep it as a regression case.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
all_targets="splitters contract_line person_line loader keyed_file error_texts command_line dates parallel"
targets=${FUZZ_TARGETS:-$all_targets}
cxx=${FUZZ_CXX:-clang++-14}

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "run_fuzz.sh: $cxx not found (apt-get install clang-14)" >&2
  exit 1
fi
# The fuzzer runtime comes with Debian's libclang-rt-14-dev.
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    "$cxx" -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  echo "run_fuzz.sh: installing the clang runtime (libclang-rt-14-dev)" >&2
  apt-get install -y libclang-rt-14-dev >/dev/null || { apt-get update >/dev/null && apt-get install -y libclang-rt-14-dev >/dev/null; }
fi

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARN_FUZZ=ON -DVARN_SANITIZE=ON -DVARN_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)

# One target: runs in rounds until its time is up.  The loader keeps every
# entry it loads in the string pool (never freed, by design), so a process
# grows with every input; a fresh process per round keeps memory bounded.
run_target() {
  local t=$1
  local corpus=$build/corpus/$t crashes=$build/crashes/$t log=$build/logs/$t.log
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  : >"$log"
  local end=$((SECONDS + seconds)) status=0
  while ((SECONDS < end)); do
    local left=$((end - SECONDS))
    (cd "$crashes" && "$build/fuzz/fuzz_$t" -max_total_time="$left" -runs=2000000 -rss_limit_mb=3072 \
      -timeout=10 -print_final_stats=1 "$corpus" "$root/fuzz/corpus/$t") >>"$log" 2>&1 || { status=$?; break; }
  done
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
  if ((status != 0)); then
    echo "$t: FAILED after $execs executions (see $log; inputs in $crashes)"
    return 1
  fi
  echo "$t: $execs executions, no fault"
}

failed=0
running=0
pids=()
for t in $targets; do
  run_target "$t" &
  pids+=($!)
  running=$((running + 1))
  if ((running >= jobs)); then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
    running=$((running - 1))
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
