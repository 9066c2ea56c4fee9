#!/usr/bin/env bash
# Set everything up, build the benchmarks (-O2, no sanitizers) and print the table of our times
# against their baselines. Extra arguments go to olvbench (--quick, --json FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh bench
exec build/bench/bin/olvbench --benchmark_color=false "$@"
