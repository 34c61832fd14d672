#!/usr/bin/env bash
# Builds the Debian package from build/ (cpack, using the install rules) and
# checks it with lintian: build/koru_VERSION-1_ARCH.deb.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || ./scripts/setup.sh
cmake --build build -j"$(nproc)"
rm -f build/koru_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/koru_*.deb)
if command -v lintian >/dev/null; then
  # Errors fail the package; warnings are shown.
  lintian --allow-root --fail-on error "$deb"
fi
echo "$deb"
