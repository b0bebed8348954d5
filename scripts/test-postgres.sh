# Sourced by test.sh: starts a throwaway PostgreSQL server on 127.0.0.1 for the
# store's PostgreSQL tests and sets SALARY_TEST_PG; stopped when the shell exits.
# Without the server binaries the PostgreSQL tests skip.
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -n "$pg_bin" ] && [ -x "$pg_bin/initdb" ]; then
  pg_dir=$(mktemp -d /tmp/salary-pg.XXXXXX)
  pg_port=$((20000 + RANDOM % 20000))
  pg_user=$(id -un)
  run_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
  [ "$(id -u)" -eq 0 ] && { chown postgres "$pg_dir"; pg_user=postgres; }
  if run_pg "$pg_bin/initdb" -D "$pg_dir/data" -A trust -U "$pg_user" >/dev/null &&
     run_pg "$pg_bin/pg_ctl" -D "$pg_dir/data" -o "-h 127.0.0.1 -p $pg_port -k $pg_dir" -l "$pg_dir/log" -w start >/dev/null; then
    export SALARY_TEST_PG="postgresql://$pg_user@127.0.0.1:$pg_port/postgres"
    trap 'run_pg "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate stop >/dev/null 2>&1; rm -rf "$pg_dir"' EXIT
  else
    echo "PostgreSQL test server did not start; its tests will skip." >&2
  fi
fi
