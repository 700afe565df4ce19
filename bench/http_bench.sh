#!/usr/bin/env bash
# The library's socket server (10 workers) beside a minimal POCO HTTPServer (10 threads), both
# answering a GET with 4 KiB of text and "Connection: close", on loopback, in two measurements:
#
# 1. Latency at the same offered rate (bench/http_paced_load): each of 20, then 80 connections
#    sends a request every PACE_MS milliseconds on a fixed schedule, from an address of its own;
#    p50, p99 and p99.9 of each side per round, and the minimum and median of each and of the
#    ratios, ours / the peer's (goal: p99 ratio at most 1.0 at both connection counts).
# 2. Requests per second in a closed loop (wrk: the next request as soon as an answer is in, so
#    the faster server also loads the shared machine more, and its latency is not like for like).
#
# Each round measures both, in turns (the order swaps from round to round, so that a load that
# rises or falls meets both alike). Not part of CI. The build goes into a folder of its own
# (BUILD_DIR, default a fresh temporary folder, removed at the end); the servers listen on
# PORT and PORT + 1 (default: two free ports the system picks). Settings: BUILD_DIR, PORT,
# DURATION (seconds per run), CONNECTIONS (list), WRK_THREADS, ROUNDS, PACE_MS.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)

duration=${DURATION:-5}
connection_counts=${CONNECTIONS:-20,80}
wrk_threads=${WRK_THREADS:-2}
rounds=${ROUNDS:-3}
pace_ms=${PACE_MS:-10}

command -v wrk >/dev/null || { echo "wrk is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

pids=()
own_build=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  if [ -n "$own_build" ]; then rm -rf "$own_build"; fi
}
trap cleanup EXIT

if [ -n "${BUILD_DIR:-}" ]; then
  build=$BUILD_DIR
else
  own_build=$(mktemp -d "${TMPDIR:-/tmp}/http-bench.XXXXXX")
  build=$own_build
fi
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_BENCH=ON -DORV_TESTS=OFF \
  -DORV_WERROR=ON >/dev/null
if ! ninja -C "$build" -t targets all 2>/dev/null | grep '^bench/http_poco_server:' >/dev/null; then
  echo "POCO not found: install libpoco-dev, the peer of this benchmark" >&2
  exit 1
fi
cmake --build "$build" --target http_server http_poco_server http_paced_load >/dev/null

freePort() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits until the server on the port answers.
waitFor() {
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$1/4k" && return
    sleep 0.1
  done
  echo "no server answers on port $1" >&2
  exit 1
}

declare -A ports
if [ -n "${PORT:-}" ]; then
  ports[http_server]=$PORT
  ports[http_poco_server]=$((PORT + 1))
else
  ports[http_server]=$(freePort)
  ports[http_poco_server]=$(freePort)
fi
for program in http_server http_poco_server; do
  "$build/bench/$program" "${ports[$program]}" >/dev/null 2>&1 &
  pids+=($!)
  waitFor "${ports[$program]}"
done

echo "== latency at the same offered rate"
"$build/bench/http_paced_load" "${ports[http_server]}" "${ports[http_poco_server]}" "$connection_counts" \
  "$pace_ms" "$duration" "$rounds"

# "requests/s p99-in-ms" of one closed-loop wrk run.
measure() {
  wrk -t"$wrk_threads" -c"$2" -d"${duration}s" --latency -H 'Connection: close' "http://127.0.0.1:$1/4k" |
    awk 'function ms(t) { if (t ~ /us$/) return t / 1000; if (t ~ /ms$/) return t + 0; if (t ~ /s$/) return t * 1000; return t }
         /^ +99%/ { p99 = ms($2) } /^Requests\/sec:/ { rps = $2 } /Non-2xx|Socket errors/ { print "  " $0 > "/dev/stderr" }
         END { printf "%s %.2f\n", rps, p99 }'
}

# "min X median Y" of the numbers on standard input.
minMedian() {
  sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                                       printf "min %.2f median %.2f", v[1], m }'
}

echo
echo "== closed loop (wrk)"
for connections in ${connection_counts//,/ }; do
  printf '\n%s connections\n%-18s %6s %14s %10s\n' "$connections" server round requests/s p99-ms
  declare -A rps=() p99=() rps_rounds=() p99_rounds=()
  rps_ratios=() p99_ratios=()
  for round in $(seq "$rounds"); do
    order=(http_server http_poco_server)
    if (( round % 2 == 0 )); then order=(http_poco_server http_server); fi
    for program in "${order[@]}"; do
      read -r "rps[$program]" "p99[$program]" < <(measure "${ports[$program]}" "$connections")
      printf '%-18s %6s %14s %10s\n' "$program" "$round" "${rps[$program]}" "${p99[$program]}"
      rps_rounds[$program]+="${rps[$program]} "
      p99_rounds[$program]+="${p99[$program]} "
    done
    rps_ratios+=("$(awk -v a="${rps[http_server]}" -v b="${rps[http_poco_server]}" 'BEGIN { printf "%.2f", a / b }')")
    p99_ratios+=("$(awk -v a="${p99[http_server]}" -v b="${p99[http_poco_server]}" 'BEGIN { printf "%.2f", a / b }')")
    printf '%-18s %6s %14s %10s\n' "ours / POCO" "$round" "${rps_ratios[-1]}" "${p99_ratios[-1]}"
  done
  for program in http_server http_poco_server; do
    printf '%-18s requests/s %s, p99-ms %s\n' "$program" "$(tr ' ' '\n' <<<"${rps_rounds[$program]}" | grep . | minMedian)" \
      "$(tr ' ' '\n' <<<"${p99_rounds[$program]}" | grep . | minMedian)"
  done
  printf '%-18s requests/s %s, p99 %s\n' "ratio" "$(printf '%s\n' "${rps_ratios[@]}" | minMedian)" \
    "$(printf '%s\n' "${p99_ratios[@]}" | minMedian)"
done
