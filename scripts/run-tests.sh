#!/usr/bin/env bash
# Installs what is needed, builds the sanitizer builds and runs every test, and makes the
# optimised build of the run command beside the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"

# Beside the tests, on the processors they leave idle while they wait for servers and windows:
# the ThreadSanitizer build and run of the thread tests, and the optimised build the run command
# makes (programs and benchmarks; the optimiser finds warnings the sanitizer builds do not). The
# builds run at a lower priority, the optimised one the lowest, so that it fills the gaps the
# thread tests leave once their build is done.
mkdir -p build
thread_log=build/thread-tests.log
optimised_log=build/optimised-build.log
set -m  # process groups of their own, to end them as one
(
  cmake --preset tsan >/dev/null
  nice -n 10 cmake --build --preset tsan -j "$jobs" --target thread_tests
  ctest --preset tsan -j "$jobs"
) > "$thread_log" 2>&1 &
threads=$!
(
  cmake --preset default >/dev/null
  nice -n 19 cmake --build --preset default -j "$jobs"
) > "$optimised_log" 2>&1 &
optimised=$!
set +m
# Whatever ends this script ends them too.
trap 'kill -- -"$threads" -"$optimised" 2>/dev/null || true' EXIT

# the PostgreSQL tests run against a throw-away cluster
tests=0
bash scripts/with-postgres.sh ctest --preset asan -j "$jobs" || tests=$?
thread_status=0
wait "$threads" || thread_status=$?
optimised_status=0
wait "$optimised" || optimised_status=$?
trap - EXIT
echo "--- the thread tests under ThreadSanitizer ($thread_log):"
if [ "$thread_status" -ne 0 ]; then
  cat "$thread_log"
else
  grep -E "tests passed|Total Test time" "$thread_log" || true
fi
echo "--- the optimised build ($optimised_log):"
if [ "$optimised_status" -ne 0 ]; then
  cat "$optimised_log"
else
  tail -n 1 "$optimised_log"
fi
for status in "$tests" "$thread_status" "$optimised_status"; do
  [ "$status" -eq 0 ] || exit "$status"
done
