#!/usr/bin/env bash
# Installs what is needed, builds the three programs (nothing else) and starts the planner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
echo "Building the programs orvellar, OrvellarDB and Mobil (no tests, no benchmarks) ..." >&2
cmake --build --preset default -j "$(nproc)" --target orvellar OrvellarDB Mobil
# The first start creates the embedded database when there is none yet.
exec build/default/planner/orvellar "$@"
