#!/usr/bin/env bash
# Starts a throw-away PostgreSQL cluster for the tests: loopback only, trust authentication for
# 127.0.0.1 only, data in a temporary directory owned by an unprivileged user. Prints the line to
# export; the tests run on PostgreSQL when CARDITEM_TEST_PG is set.
#
#   eval "$(bash scripts/start-postgres.sh)"      # start (or reuse) the cluster
#   bash scripts/start-postgres.sh status         # exit status 0 when it runs
#   bash scripts/start-postgres.sh stop           # stop it and remove its data
#
# Environment: PG_PORT (54329), PG_DIR (/tmp/carditem-pg), PG_BIN (the newest server on the system).
set -euo pipefail
port="${PG_PORT:-54329}"
dir="${PG_DIR:-/tmp/carditem-pg}"
bin="${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}"
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "start-postgres: no PostgreSQL server found; install the 'postgresql' package (scripts/install-deps.sh)" >&2
  exit 1
fi

# initdb refuses to run as root: run the server as the distribution's postgres user.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

if [ "${1:-start}" = status ]; then
  [ -f "$dir/data/PG_VERSION" ] && as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1
  exit
fi

if [ "${1:-start}" = stop ]; then
  if [ -f "$dir/data/postmaster.pid" ]; then as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >&2; fi
  rm -rf "$dir"
  exit 0
fi

if [ ! -f "$dir/data/PG_VERSION" ]; then
  mkdir -p "$dir"
  [ "$(id -u)" -ne 0 ] || chown postgres: "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -U postgres -A reject --encoding=UTF8 --locale=C.UTF-8 >/dev/null
  as_owner sh -c "cat > '$dir/data/pg_hba.conf'" <<EOF
host all all 127.0.0.1/32 trust
EOF
fi
if ! as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
  as_owner "$bin/pg_ctl" -D "$dir/data" -w -l "$dir/server.log" \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c max_connections=200 -c fsync=off" start >&2
fi
echo "export CARDITEM_TEST_PG='Host=127.0.0.1;Port=$port;Database=postgres;User ID=postgres'"
