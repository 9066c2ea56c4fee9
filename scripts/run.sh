#!/usr/bin/env bash
# The main job: set everything up, then build and check a sample model with the host program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
if [ "$#" -eq 0 ]; then set -- demo; fi
exec build/default/bin/olvhost "$@"
