#!/usr/bin/env bash
# Requests per second and the 99th percentile of the latency of a GET answered with 4 KiB of
# text and "Connection: close", measured with wrk on loopback: the library's socket server
# (10 workers) and, when POCO is installed, a minimal POCO HTTPServer (10 threads) doing the
# same, side by side in one run. Each round measures both, in turns (the order swaps from round
# to round, so that a load that rises or falls meets both alike), and prints the ratios of the
# round, ours / the peer's; the end gives the median ratios of all rounds.
# wrk sends the next request as soon as an answer is in, so the faster server also loads the
# shared machine more; with PACE_MS each connection waits that long between its requests, which
# offers both servers the same rate (as long as both keep up), and compares their latency at it.
# Not part of CI. Settings: BUILD_DIR, DURATION (wrk's -d), CONNECTIONS, WRK_THREADS, ROUNDS,
# PACE_MS.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build/http-bench}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-20}
wrk_threads=${WRK_THREADS:-2}
rounds=${ROUNDS:-3}
pace_ms=${PACE_MS:-}

command -v wrk >/dev/null || { echo "wrk is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_BENCH=ON -DORV_TESTS=OFF -DORV_WERROR=ON >/dev/null
targets=(http_server)
if ninja -C "$build" -t targets all 2>/dev/null | grep -q '^bench/http_poco_server:'; then
  targets+=(http_poco_server)
else
  echo "POCO not found: measuring without the peer (install libpoco-dev for it)" >&2
fi
cmake --build "$build" --target "${targets[@]}" >/dev/null

pids=()
pacing=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  if (( ${#pacing[@]} )); then rm -f "${pacing[1]}"; fi
}
trap cleanup EXIT
if [ -n "$pace_ms" ]; then
  pacing=(-s "$(mktemp --suffix=.lua)")
  printf 'function delay()\n  return %d\nend\n' "$pace_ms" > "${pacing[1]}"
fi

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

# "requests/s p99-in-ms" of one wrk run.
measure() {
  wrk -t"$wrk_threads" -c"$connections" -d"$duration" --latency "${pacing[@]}" -H 'Connection: close' \
      "http://127.0.0.1:$1/4k" |
    awk 'function ms(t) { if (t ~ /us$/) return t / 1000; if (t ~ /ms$/) return t + 0; if (t ~ /s$/) return t * 1000; return t }
         /^ +99%/ { p99 = ms($2) } /^Requests\/sec:/ { rps = $2 } /Non-2xx|Socket errors/ { print "  " $0 > "/dev/stderr" }
         END { printf "%s %.2f\n", rps, p99 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A ports
for program in "${targets[@]}"; do
  ports[$program]=$(freePort)
  "$build/bench/$program" "${ports[$program]}" >/dev/null 2>&1 &
  pids+=($!)
  waitFor "${ports[$program]}"
done

printf '%-18s %6s %14s %10s\n' server round requests/s p99-ms
rps_ratios=() p99_ratios=()
for round in $(seq "$rounds"); do
  order=("${targets[@]}")
  if (( round % 2 == 0 && ${#targets[@]} == 2 )); then order=("${targets[1]}" "${targets[0]}"); fi
  declare -A rps=() p99=()
  for program in "${order[@]}"; do
    read -r "rps[$program]" "p99[$program]" < <(measure "${ports[$program]}")
    printf '%-18s %6s %14s %10s\n' "$program" "$round" "${rps[$program]}" "${p99[$program]}"
  done
  if (( ${#targets[@]} == 2 )); then
    rps_ratios+=("$(awk -v a="${rps[http_server]}" -v b="${rps[http_poco_server]}" 'BEGIN { printf "%.2f", a / b }')")
    p99_ratios+=("$(awk -v a="${p99[http_server]}" -v b="${p99[http_poco_server]}" 'BEGIN { printf "%.2f", a / b }')")
    printf '%-18s %6s %14s %10s\n' "ours / POCO" "$round" "${rps_ratios[-1]}" "${p99_ratios[-1]}"
  fi
done
if (( ${#targets[@]} == 2 )); then
  printf '%-18s %6s %14s %10s\n' "median ratio" "" "$(printf '%s\n' "${rps_ratios[@]}" | median)" \
    "$(printf '%s\n' "${p99_ratios[@]}" | median)"
fi
