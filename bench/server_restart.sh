#!/usr/bin/env bash
# N offscreen planners (bench/server_restart_planner.cpp, one process each) on the team server of
# scripts/with-postgres.sh, each with a command due at every full minute. Once all are
# connected, the server is restarted (pg_ctl -m fast restart) at the given second of a minute;
# two full minutes later the script counts, per planner, the commands of the two minute ticks
# after the restart that ran, the reconnect attempts, and the boxes shown. Before, it measures the
# server's processor time for one minute tick of all planners.
# Usage (from the source folder, after cmake --build --preset default):
#   bash scripts/with-postgres.sh bash bench/server_restart.sh [N=50] [second=5]
set -euo pipefail
planners=${1:-50}
second=${2:-5}
program=${PROGRAM:-build/default/bench/server_restart_planner}
[ -x "$program" ] || { echo "server_restart: build $program first (cmake --build --preset default)" >&2; exit 1; }
: "${PGHOST:?run under scripts/with-postgres.sh}"

dir=$(mktemp -d /tmp/orvrestart.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
chmod 755 "$dir"
printf '[ORVELLA]\ndriver=postgresql\nhost=127.0.0.1\nport=%s\ndbname=%s\nuser=%s\nsslmode=disable\n' \
  "$PGPORT" "$PGDATABASE" "$PGUSER" >"$dir/aliases.ini"
export VOK_ALIASES="$dir/aliases.ini" QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$dir" XDG_DATA_HOME="$dir"

"$program" --setup "$planners" "$dir"
for k in $(seq 1 "$planners"); do
  "$program" --planner "$k" "$dir" 2>"$dir/log-$k" &
  pids+=($!)
done
until [ "$(ls "$dir" | grep -c '^attempts-')" -ge "$planners" ]; do sleep 0.5; done
echo "server_restart: $planners planners connected"

# The server's processor time over one minute tick of all planners (between the half minutes
# around it), as a share of one core.
server_cpu() {  # clock ticks of the cluster's processes (the postmaster and its children)
  local total=0 pid postmaster
  postmaster=$(head -n 1 "$PGHOST/data/postmaster.pid")
  for pid in "$postmaster" $(pgrep -P "$postmaster"); do
    total=$(( total + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0) ))
  done
  echo "$total"
}
now=$(date +%s)
sleep $(( now - now % 60 + 30 + 60 * (now % 60 >= 25) - now ))
cpu_before=$(server_cpu)
sleep 60
cpu_after=$(server_cpu)
echo "server_restart: server processor time per minute tick: $(echo "scale=2; ($cpu_after - $cpu_before) * 100 / $(getconf CLK_TCK) / 60" | bc) % of one core"

# The restart at the chosen second of the next minute (at least 10 s ahead).
now=$(date +%s)
restart_at=$(( now - now % 60 + 60 + second ))
[ $(( restart_at - now )) -ge 10 ] || restart_at=$(( restart_at + 60 ))
sleep $(( restart_at - $(date +%s) ))
attempts_before=$(cat "$dir"/attempts-* | paste -sd+ | bc)
run_as=()
[ "$(id -u)" -ne 0 ] || run_as=(runuser -u "$PGUSER" --)
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
started=$(date +%s.%N)
"${run_as[@]}" "$bindir/pg_ctl" -D "$PGHOST/data" -m fast -w restart >/dev/null
echo "server_restart: restarted at :$(date -d "@$started" +%S.%N | cut -c1-5), back after $(echo "$(date +%s.%N) - $started" | bc | cut -c1-4) s"

# The two full minutes after the restart began, and 20 s for the last tick's commands.
began=${started%.*}
first=$(( began - began % 60 + 60 ))
sleep $(( first + 60 + 20 - $(date +%s) ))
ran=0 late=0
for k in $(seq 1 "$planners"); do
  for minute in $first $(( first + 60 )); do
    file="$dir/ran-$k-$(date -d "@$minute" +%H%M)"
    if [ -e "$file" ]; then
      ran=$(( ran + 1 ))
      [ "$(stat -c %Y "$file")" -lt $(( minute + 30 )) ] || late=$(( late + 1 ))
    fi
  done
done
attempts_after=$(cat "$dir"/attempts-* | paste -sd+ | bc)
boxes=$(cat "$dir"/log-* | grep -c "Datenbankserver" || true)
connected=$(psql -Atc "select count(*) from pg_stat_activity where datname = current_database() and pid <> pg_backend_pid()")
echo "server_restart: commands of the two ticks after the restart run: $ran of $(( 2 * planners )) ($late more than 30 s late)"
echo "server_restart: reconnect attempts: $(( attempts_after - attempts_before )); boxes: $boxes; planners connected: $connected of $planners"
