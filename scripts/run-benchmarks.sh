#!/usr/bin/env bash
# Runs every benchmark program of a build and prints its figures.
set -euo pipefail
build="${1:-build}"
for b in exchange_bench osc_capture_bench plot_bench startup_bench fleet_bench; do
  if [ -x "$build/bench/$b" ]; then
    echo "== $b"
    "$build/bench/$b"
  fi
done
