#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite: every CTest test
# (the store's PostgreSQL tests against a throwaway server on 127.0.0.1), the same
# tests again in a build with AddressSanitizer and UndefinedBehaviorSanitizer, then the
# Debian package built and run from where it is unpacked, then a minute of fuzzing the
# Paradox reader.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$here/.."
"$here/install-deps.sh"
"$here/build.sh"
build="$top/${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
"$top/tests/model/with_throwaway_postgres.sh" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
"$here/test-sanitized.sh"
"$here/test-package.sh"
# Any crash the fuzzer finds fails the run.
"$here/fuzz-paradox.sh" "${FUZZ_SECONDS:-60}"
