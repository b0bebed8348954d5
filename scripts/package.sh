#!/usr/bin/env bash
# Installs what is needed and builds the Debian package from a Release build into
# build-package/ (or $PACKAGE_BUILD_DIR); prints the package's path last.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/.." && pwd)"
"$here/install-deps.sh"
build="${PACKAGE_BUILD_DIR:-$top/build-package}"
# Debian's hardening flags, as its own packages are built; no debugging data, as the
# package is stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export CXXFLAGS="${flags//-g /}"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake -S "$top" -B "$build" -Wno-dev -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DSALARY_PACKAGE=ON -DBUILD_TESTING=OFF -DSALARY_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"
rm -f "$build"/salary_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/salary_*.deb
