#!/usr/bin/env bash
# Builds the Debian packages from build/ (cpack, using the install rules) and
# checks them with lintian: build/koru_VERSION-1_ARCH.deb and, where the
# window plugin is built, build/koru-window_VERSION-1_ARCH.deb; their paths
# are printed last, one a line, koru first.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || ./scripts/setup.sh
cmake --build build -j8
rm -f build/koru_*.deb build/koru-window_*.deb
(cd build && cpack -G DEB >/dev/null)
debs=$(ls build/koru_*.deb; ls build/koru-window_*.deb 2>/dev/null || true)
if command -v lintian >/dev/null; then
  # Errors fail the package; warnings are shown.
  for deb in $debs; do lintian --allow-root --fail-on error "$deb"; done
fi
echo "$debs"
