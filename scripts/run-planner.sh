#!/usr/bin/env bash
# Installs what is needed, builds everything and starts the planner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
# The first start creates the embedded database when there is none yet.
exec build/default/planner/orvellar "$@"
