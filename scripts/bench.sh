#!/usr/bin/env bash
# Runs the benchmarks at 100,000 employees (1,000,000 with --large), on SQLite and on a
# throwaway PostgreSQL server started and stopped here, from a Release build in
# build-bench/ (or $BUILD_DIR). Each benchmark creates the stores it needs with the
# program's own schema.
#
#   scripts/bench.sh [--large] [NAME...]      only the benchmarks named, when given
set -euo pipefail
self=$(realpath "$0")
given=("$@")
cd "$(dirname "$self")/.."

# One line per benchmark: the program, its arguments ({size}: the number of
# employees), and the stores it runs on: sqlite, postgres (through SALARY_BENCH_PG),
# or none.
benchmarks=(
    "rules_bench          |        | none"
    "employee_count_bench | {size} | sqlite postgres"
    "recompute_bench      | {size} | sqlite postgres"
    "increases_bench      | {size} | sqlite postgres"
    "export_bench         | {size} | sqlite postgres"
    "cursor_bench         | {size} | sqlite postgres"
    "import_bench         | {size} | sqlite postgres"
    "change_log_bench     | {size} | sqlite"
    "report_bench         | {size} | sqlite"
    "seal_bench           |        | sqlite postgres"
    "notice_bench         | {size} | postgres"
    "help_bench           |        | none"
)

size=100000
if [ "${1:-}" = --large ]; then
    size=1000000
    shift
fi
only=" $* "
build_dir=${BUILD_DIR:-build-bench}

field() { echo "$1" | cut -d'|' -f"$2" | xargs; }
chosen() { [ "$only" = "  " ] || [[ "$only" == *" $1 "* ]]; }

# Runs every chosen benchmark that runs on the store given ($1).
run_on() {
    for line in "${benchmarks[@]}"; do
        name=$(field "$line" 1)
        args=$(field "$line" 2)
        stores=" $(field "$line" 3) "
        chosen "$name" && [[ "$stores" == *" $1 "* ]] || continue
        echo "== $name ($1, $size)"
        # shellcheck disable=SC2086 # the arguments are words of their own
        "$build_dir/bin/$name" ${args//\{size\}/$size}
    done
}

# Called again by itself, inside the throwaway server's lifetime.
if [ -n "${SALARY_BENCH_ON_THROWAWAY_PG:-}" ]; then
    export SALARY_BENCH_PG=$SALARY_TEST_PG
    run_on postgres
    exit
fi

targets=()
for line in "${benchmarks[@]}"; do
    name=$(field "$line" 1)
    chosen "$name" && targets+=("$name")
done
[ ${#targets[@]} -gt 0 ] || { echo "no benchmark named $*" >&2; exit 2; }
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -Wno-dev >/dev/null
cmake --build "$build_dir" -j2 --target "${targets[@]}"

run_on none
run_on sqlite
if [ -n "$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null)" ]; then
    SALARY_BENCH_ON_THROWAWAY_PG=1 SALARY_PG_PORT=${SALARY_PG_PORT:-55439} \
        tests/model/with_throwaway_postgres.sh "$self" "${given[@]}"
else
    echo "no PostgreSQL server binaries: the benchmarks ran on SQLite only" >&2
fi
