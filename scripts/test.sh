#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/install-deps.sh"
"$here/build.sh"
cd "$here/../${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
source "$here/test-postgres.sh"
ctest --output-on-failure -j"$(nproc)" --timeout 300
