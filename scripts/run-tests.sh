#!/usr/bin/env bash
# Installs what is needed, builds the sanitizer builds and runs every test, and makes the
# optimised build of the run command beside the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset asan >/dev/null

# The ThreadSanitizer build and run of the thread tests, and the optimised build the run command
# makes (programs and benchmarks; the optimiser finds warnings the sanitizer builds do not), fill
# the processors the sanitizer build and the tests leave idle (while the last files of a build
# link, while tests wait for servers and windows): the builds at a lower priority, all of it
# beside the sanitizer build and its tests, the thread tests beside the optimised build.
mkdir -p build
side_log=build/side-builds.log
thread_log=build/thread-tests.log
rm -f "$thread_log"
set -m  # a process group of their own, to end them as one
(
  cmake --preset tsan >/dev/null
  cmake --preset default >/dev/null
  nice -n 10 cmake --build --preset tsan -j "$jobs" --target thread_tests
  ctest --preset tsan -j "$jobs" > "$thread_log" 2>&1 &
  thread_tests=$!
  status=0
  nice -n 10 cmake --build --preset default -j "$jobs" || status=$?
  wait "$thread_tests" || status=$?
  exit "$status"
) > "$side_log" 2>&1 &
side=$!
set +m
# Whatever ends this script ends the side builds too.
trap 'kill -- -"$side" 2>/dev/null || true' EXIT

cmake --build --preset asan -j "$jobs"

# the PostgreSQL tests run against a throw-away cluster
tests=0
bash scripts/with-postgres.sh ctest --preset asan -j "$jobs" || tests=$?
side_status=0
wait "$side" || side_status=$?
trap - EXIT
echo "--- the ThreadSanitizer tests ($thread_log) and the optimised build ($side_log):"
if [ "$side_status" -ne 0 ]; then
  cat "$side_log"
  cat "$thread_log" 2>/dev/null || true
  echo "a ThreadSanitizer test, or the ThreadSanitizer or the optimised build failed" >&2
  exit "$side_status"
fi
grep -E "tests passed|Total Test time" "$thread_log" || true
tail -n 1 "$side_log"
exit "$tests"
