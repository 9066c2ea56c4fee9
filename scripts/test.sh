#!/usr/bin/env bash
# Set everything up, then run the test suites of one preset (default: "default").
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/setup.sh "$preset"
ctest --preset "$preset" -j "${OLV_JOBS:-$(nproc)}"
