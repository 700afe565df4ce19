#!/usr/bin/env bash
# Installs what is needed, builds the sanitizer builds and runs every test, and makes the
# optimised build of the run command beside the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"

# The ThreadSanitizer build and run of the thread tests, then the optimised build the run command
# makes (programs and benchmarks; the optimiser finds warnings the sanitizer builds do not), use
# the processors the tests leave idle while they wait for servers and windows: the builds at a
# lower priority, all of it beside the tests.
mkdir -p build
side_log=build/side-builds.log
set -m  # a process group of their own, to end them as one
(
  cmake --preset tsan >/dev/null
  nice -n 10 cmake --build --preset tsan -j "$jobs" --target thread_tests
  thread_tests=0
  ctest --preset tsan -j "$jobs" || thread_tests=$?
  cmake --preset default >/dev/null
  nice -n 10 cmake --build --preset default -j "$jobs"
  exit "$thread_tests"
) > "$side_log" 2>&1 &
side=$!
set +m
# Whatever ends this script ends the side builds too.
trap 'kill -- -"$side" 2>/dev/null || true' EXIT

# the PostgreSQL tests run against a throw-away cluster
tests=0
bash scripts/with-postgres.sh ctest --preset asan -j "$jobs" || tests=$?
side_status=0
wait "$side" || side_status=$?
trap - EXIT
echo "--- the ThreadSanitizer tests and the optimised build ($side_log):"
if [ "$side_status" -ne 0 ]; then
  cat "$side_log"
  echo "a ThreadSanitizer test, or the ThreadSanitizer or the optimised build failed" >&2
  exit "$side_status"
fi
grep -E "tests passed|Total Test time" "$side_log" || true
tail -n 1 "$side_log"
exit "$tests"
