#!/usr/bin/env bash
# Installs what is needed, builds the sanitizer builds and runs every test, then makes the
# optimised build of the run command.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"

# The tests leave about a third of the processors idle while they wait for servers and windows:
# the ThreadSanitizer build and run of the thread tests use those, with a third of the jobs. More
# jobs beside the tests would not help: every process on an over-full machine runs slower, the
# tests too, and the whole takes longer than the same work one part after the other. A lower
# priority would not help either: the build would hardly move while the tests run, and on a busy
# machine not at all.
mkdir -p build
side_log=build/side-builds.log
side_jobs=$(( (jobs + 1) / 3 ))
set -m  # a process group of their own, to end them as one
(
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "$side_jobs" --target thread_tests
  ctest --preset tsan -j "$side_jobs"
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
echo "--- the ThreadSanitizer build and tests ($side_log):"
if [ "$side_status" -ne 0 ]; then
  cat "$side_log"
  echo "a ThreadSanitizer test or the ThreadSanitizer build failed" >&2
  exit "$side_status"
fi
grep -E "tests passed|Total Test time" "$side_log" || true

# The optimised build the run command starts, programs and benchmarks: the optimiser finds
# warnings the sanitizer builds do not.
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
exit "$tests"
