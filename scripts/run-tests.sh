#!/usr/bin/env bash
# Installs what is needed, builds the sanitizer builds and runs every test, then makes the
# optimised build of the run command.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
# the PostgreSQL tests run against a throw-away cluster
bash scripts/with-postgres.sh ctest --preset asan -j "$jobs"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target thread_tests
ctest --preset tsan -j "$jobs"
# the optimised build the run command makes (programs and benchmarks): the optimiser finds
# warnings the sanitizer builds do not
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
