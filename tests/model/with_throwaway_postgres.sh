#!/bin/sh
# Runs a command with SALARY_TEST_PG naming a PostgreSQL server of its own, started
# from Debian's postgresql server binaries on 127.0.0.1 and removed afterwards:
#   tests/model/with_throwaway_postgres.sh ctest --test-dir BUILD -R '^model_'
# As root the server runs as the user postgres (initdb refuses root).
set -eu
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
port=${SALARY_PG_PORT:-55432}
dir=$(mktemp -d /tmp/salary-pg.XXXXXX)
if [ "$(id -u)" = 0 ]; then
    chown postgres "$dir"
    as_server() { su postgres -s /bin/sh -c "$1"; }
else
    as_server() { sh -c "$1"; }
fi
cleanup() {
    as_server "'$bin/pg_ctl' -D '$dir/data' -m fast stop" >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap cleanup EXIT
as_server "'$bin/initdb' -D '$dir/data' -A trust -U postgres -E UTF8 --locale=C.UTF-8" >"$dir/initdb.log"
as_server "'$bin/pg_ctl' -D '$dir/data' -l '$dir/server.log' -w \
    -o '-c listen_addresses=127.0.0.1 -p $port -k $dir' start" >/dev/null
# A case-blind collation by default, so the tests see that NAME order stays byte order.
as_server "'$bin/psql' -h 127.0.0.1 -p $port -U postgres -q -c \
    \"CREATE DATABASE salary_test TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'en-US' LOCALE 'C.UTF-8'\""
# The server's socket is in $dir too, for the addresses of the local server.
SALARY_TEST_PG="postgresql://postgres@127.0.0.1:$port/salary_test" SALARY_TEST_PG_SOCKET="$dir" "$@"
