#!/usr/bin/env bash
# The web page test: builds the site (scripts/web.sh) and runs the scripted
# runs of each program in headless Chromium against the native programs of
# build/ (tests/web/web_page_test.py). Skipped, with a line saying so, when
# emscripten or chromium is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in emcc chromium; do
  if ! command -v "$tool" >/dev/null; then
    echo "web page test: SKIPPED, $tool is missing (scripts/setup.sh installs emscripten and chromium)"
    exit 0
  fi
done
./scripts/web.sh
cmake --build build -j8 --target koru loopcheck tolscan dualfn
python3 tests/web/web_page_test.py "$PWD/build" build-web/site
