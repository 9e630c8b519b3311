#!/usr/bin/env bash
# Installs what is missing, builds, starts a private PostgreSQL server on 127.0.0.1 (a free
# port, a temporary folder), runs every test on both engines, and stops the server again
# whatever happened. Arguments go to ctest (for example -R tst_schema).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh

pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
pgdir=$(mktemp -d /tmp/velor-pg.XXXXXX)
chmod 755 "$pgdir"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()' 2>/dev/null \
       || shuf -i 20000-60000 -n 1)
password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
pguser=postgres
if [ "$(id -u)" -ne 0 ]; then pguser=$(id -un); fi
if [ "$(id -u)" -eq 0 ]; then chown postgres "$pgdir"; fi

stop_pg() {
  as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -m fast stop >/dev/null 2>&1 || true
  rm -rf "$pgdir"
}
trap stop_pg EXIT

printf '%s\n' "$password" > "$pgdir/pw"
if [ "$(id -u)" -eq 0 ]; then chown postgres "$pgdir/pw"; fi
as_pg "$pgbin/initdb" -D "$pgdir/data" -U "$pguser" --pwfile="$pgdir/pw" --auth-local=trust \
      --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null
rm -f "$pgdir/pw"
as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -w -l "$pgdir/log" \
      -o "-h 127.0.0.1 -p $port -k $pgdir -c fsync=off -c full_page_writes=off -c max_connections=200" start >/dev/null

export VELOR_TEST_PG_HOST=127.0.0.1 VELOR_TEST_PG_PORT=$port VELOR_TEST_PG_USER=$pguser VELOR_TEST_PG_PASSWORD=$password
# "--with-server CMD...": run a command (a benchmark, say) against the same private server.
if [ "${1:-}" = "--with-server" ]; then
  shift
  "$@"
  exit $?
fi
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
