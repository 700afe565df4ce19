#!/usr/bin/env bash
# Installs what is needed, builds the sanitizer builds and runs every test, then makes the
# optimised build of the run command.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"

# The ThreadSanitizer build of the thread tests and the optimised build the run command makes
# (programs and benchmarks; the optimiser finds warnings the sanitizer builds do not) use the
# processors the tests leave idle while they wait for servers and windows: at a lower priority,
# beside the tests.
mkdir -p build
side_log=build/side-builds.log
set -m  # a process group of their own, to end them as one
(
  cmake --preset tsan >/dev/null
  nice -n 10 cmake --build --preset tsan -j "$jobs" --target thread_tests
  cmake --preset default >/dev/null
  nice -n 10 cmake --build --preset default -j "$jobs"
) > "$side_log" 2>&1 &
side=$!
set +m
# Whatever ends this script ends the side builds too.
trap 'kill -- -"$side" 2>/dev/null || true' EXIT

# the PostgreSQL tests run against a throw-away cluster
tests=0
bash scripts/with-postgres.sh ctest --preset asan -j "$jobs" || tests=$?
builds=0
wait "$side" || builds=$?
trap - EXIT
echo "--- the ThreadSanitizer and optimised builds ($side_log):"
if [ "$builds" -ne 0 ]; then
  cat "$side_log"
  echo "the ThreadSanitizer or the optimised build failed" >&2
  exit "$builds"
fi
tail -n 3 "$side_log"
[ "$tests" -eq 0 ] || exit "$tests"
ctest --preset tsan -j "$jobs"
