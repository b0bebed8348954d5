#!/usr/bin/env bash
# Installs what is needed, builds, and opens the salary form. Arguments go to the
# program: ./scripts/run.sh --demo opens the demo store.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/install-deps.sh"
"$here/build.sh"
exec "$here/../${BUILD_DIR:-build}/bin/salary" "$@"
