#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ (or
# $SANITIZE_BUILD_DIR) and runs every CTest test there: a memory error or undefined
# behaviour anywhere fails the run.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/${SANITIZE_BUILD_DIR:-build-sanitize}"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DSALARY_SANITIZE=ON -DSALARY_BUILD_BENCH=OFF -Wno-dev >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Qt and fontconfig keep caches to the end of the process: leaks are not looked for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$top/tests/model/with_throwaway_postgres.sh" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
