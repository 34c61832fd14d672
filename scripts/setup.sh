#!/usr/bin/env bash
# Installs what the build needs (Debian), configures build/ and builds the
# targets named (default: everything, the tests among them).
#   scripts/setup.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(build-essential cmake ninja-build pkg-config libpng-dev zlib1g-dev
          libgtest-dev libgmock-dev libbenchmark-dev console-setup-linux tmux
          libcairo2-dev fonts-dejavu-core
          libsdl2-dev xvfb xdotool
          libeigen3-dev ngspice libgmp-dev
          clang libclang-rt-14-dev
          nlohmann-json3-dev python3
          python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pytest python3-matplotlib
          scdoc lintian man-db strace
          emscripten node-acorn chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi
