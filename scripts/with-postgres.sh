#!/usr/bin/env bash
# Runs a command against a throw-away PostgreSQL cluster: initdb and pg_ctl of the installed
# server, as an unprivileged user, on a private socket directory and a free port. The server
# asks for a password (scram-sha-256), as a team server does; the password is made for this run
# only. The libpq environment (PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE) points at it while
# the command runs; the cluster is stopped and removed afterwards, also when the command fails.
# Usage: scripts/with-postgres.sh command [arguments...]
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "with-postgres: no PostgreSQL server installed; the PostgreSQL tests will skip" >&2
  exec "$@"
fi

workdir=$(mktemp -d /tmp/orv-pg.XXXXXX)
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  # The server refuses to run as root.
  pguser=orvtest
  if ! id -u "$pguser" >/dev/null 2>&1; then
    # A run started at the same time may have made it meanwhile.
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$pguser" \
      || id -u "$pguser" >/dev/null
  fi
  chown "$pguser" "$workdir"
  run_as=(runuser -u "$pguser" --)
else
  pguser=$(id -un)
fi
chmod 700 "$workdir"

# A port nobody listens on. The server listens on its socket in $workdir and on the loopback
# addresses, so that tests can reach one database both ways; every login needs the password.
port=
for _ in $(seq 1 50); do
  candidate=$(( 20000 + RANDOM % 40000 ))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
[ -n "$port" ] || { echo "with-postgres: no free port found" >&2; exit 1; }

stop_cluster() {
  "${run_as[@]}" "$bindir/pg_ctl" -D "$workdir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$workdir"
}
trap stop_cluster EXIT
trap 'exit 130' INT TERM

# A cluster that cannot start is reported; the command then runs without it and the
# PostgreSQL tests say that they skipped.
run_without_cluster() {
  echo "with-postgres: $1; running without PostgreSQL, its tests will skip" >&2
  cat "$2" >&2 || true
  status=0
  "${command[@]}" || status=$?
  exit "$status"
}
command=("$@")

password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
(umask 077 && printf '%s\n' "$password" >"$workdir/password")
[ ${#run_as[@]} -eq 0 ] || chown "$pguser" "$workdir/password"
"${run_as[@]}" "$bindir/initdb" -D "$workdir/data" -U "$pguser" -A scram-sha-256 --pwfile="$workdir/password" \
  -E UTF8 --locale=C --no-sync >"$workdir/initdb.log" 2>&1 || run_without_cluster "initdb failed" "$workdir/initdb.log"
rm -f "$workdir/password"
export PGPASSWORD="$password"
"${run_as[@]}" "$bindir/pg_ctl" -D "$workdir/data" -l "$workdir/server.log" -w \
  -o "-k $workdir -p $port -c listen_addresses=127.0.0.1,::1 -c fsync=off -c max_connections=200" start >/dev/null \
  || run_without_cluster "the server did not start" "$workdir/server.log"
"$bindir/createdb" -h "$workdir" -p "$port" -U "$pguser" orvtest \
  || run_without_cluster "the test database could not be created" "$workdir/server.log"

export PGHOST="$workdir" PGPORT="$port" PGUSER="$pguser" PGDATABASE=orvtest
echo "with-postgres: cluster on $PGHOST port $PGPORT" >&2
status=0
"$@" || status=$?
exit "$status"
