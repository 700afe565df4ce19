#!/usr/bin/env bash
# Installs what is needed, builds everything and starts the planner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
if [ -x build/default/planner/orvellar ]; then
  exec build/default/planner/orvellar "$@"
fi
echo "The planner is not part of this build yet; the foundation library was built."
