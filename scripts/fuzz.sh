#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 and the address and
# undefined-behaviour sanitizers in build-fuzz, then runs each target until it
# has made FUZZ_RUNS executions or FUZZ_SECONDS have passed, whichever comes
# first. New inputs go to build-fuzz/corpus/<target> (the seeds in
# fuzz/corpus/<target> are only read); crashing inputs to
# build-fuzz/findings/<target>/. Exits non-zero when a target found something.
#
#   FUZZ_TARGETS="param_file hex receive capture"  FUZZ_RUNS=1100000
#   FUZZ_SECONDS=1500  JOBS=2
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${FUZZ_BUILD:-build-fuzz}
RUNS=${FUZZ_RUNS:-1100000}
LIMIT=${FUZZ_SECONDS:-1500}
JOBS=${JOBS:-2}
TARGETS=${FUZZ_TARGETS:-"param_file hex receive capture"}

# clang-14 and its runtime, which holds libFuzzer.
./scripts/install-packages.sh clang-14 libclang-rt-14-dev

cmake -S . -B "$BUILD" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DQV_SANITIZE=ON -DQV_BUILD_FUZZ=ON \
  -DQV_BUILD_UI=OFF -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCHMARKS=OFF
targets=()
for t in $TARGETS; do targets+=("fuzz_$t"); done
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}"

summary=()
failed=0
for t in $TARGETS; do
  corpus="$BUILD/corpus/$t"
  findings="$BUILD/findings/$t"
  mkdir -p "$corpus" "$findings"
  log="$BUILD/fuzz_$t.log"
  echo "== fuzz_$t: up to $RUNS runs or $LIMIT s"
  set +e
  "$BUILD/fuzz/fuzz_$t" -runs="$RUNS" -max_total_time="$LIMIT" -timeout=20 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  secs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || echo "?")
  if [ "$rc" -ne 0 ]; then
    failed=1
    summary+=("fuzz_$t: FOUND A PROBLEM after $execs runs (exit $rc), see $log and $findings/")
  else
    summary+=("fuzz_$t: $execs runs in ${secs}s, no finding")
  fi
done
echo
printf '%s\n' "${summary[@]}"
exit "$failed"
