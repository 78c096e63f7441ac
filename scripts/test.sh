#!/usr/bin/env bash
# Installs what is missing, builds with the given preset (default: "default") and runs every test
# once per backend: on SQLite, then on PostgreSQL.
#
# The PostgreSQL run uses the server that CARDITEM_TEST_PG names; when it is not set, a throw-away
# cluster is started on loopback (scripts/start-postgres.sh) and stopped again afterwards. When no
# cluster can be started the PostgreSQL run is skipped with a message, and under CI=true that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
bash scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

echo "== tests on SQLite"
# The PostgreSQL provider's own tests (label "postgres") belong to the second run.
(unset CARDITEM_TEST_PG; ctest --preset "$preset" -j2 -LE postgres)

echo "== tests on PostgreSQL"
if [ -z "${CARDITEM_TEST_PG:-}" ]; then
  if bash scripts/start-postgres.sh status; then
    started=no  # somebody's cluster: leave it running
  else
    started=yes
  fi
  if pg_env="$(bash scripts/start-postgres.sh)"; then
    [ "$started" = no ] || trap 'bash scripts/start-postgres.sh stop' EXIT
    eval "$pg_env"
  else
    echo "No PostgreSQL server could be started: the PostgreSQL run is skipped." >&2
    [ "${CI:-}" != true ] || exit 1
    exit 0
  fi
fi
ctest --preset "$preset" -j2
