#!/usr/bin/env bash
# Installs what is needed, builds the sanitizer builds and runs every test, then makes the
# optimised build of the run command.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# One part after the other, each with all the processors: builds or tests run beside others
# made every process slower, the tests too, and the whole took longer than this.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
# the PostgreSQL tests run against a throw-away cluster
tests=0
bash scripts/with-postgres.sh ctest --preset asan -j "$jobs" || tests=$?

# The thread tests again under ThreadSanitizer. They leave the processors nearly idle, so they
# run beside the optimised build the run command starts (programs and benchmarks; the optimiser
# finds warnings the sanitizer builds do not).
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target thread_tests
mkdir -p build
thread_log=build/thread-tests.log
set -m  # a process group of their own, to end them as one
# (on a throw-away cluster of their own: the reconnect thread is tried against a server)
bash scripts/with-postgres.sh ctest --preset tsan -j "$jobs" > "$thread_log" 2>&1 &
thread_tests=$!
set +m
# Whatever ends this script ends the thread tests too.
trap 'kill -- -"$thread_tests" 2>/dev/null || true' EXIT
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
thread_status=0
wait "$thread_tests" || thread_status=$?
trap - EXIT
echo "--- the thread tests under ThreadSanitizer ($thread_log):"
if [ "$thread_status" -ne 0 ]; then
  cat "$thread_log"
  echo "a thread test failed under ThreadSanitizer" >&2
  exit "$thread_status"
fi
grep -E "tests passed|Total Test time" "$thread_log" || true
exit "$tests"
