#!/usr/bin/env bash
# Builds the programs and koru-import as WebAssembly (emscripten) into
# build-web/ and assembles the static site build-web/site/: the page of
# web/, each program's .js and .wasm, and the example folders.
#   scripts/web.sh            then: python3 -m http.server -d build-web/site
set -euo pipefail
# Debian's emscripten finds its JavaScript optimizer's parser (node-acorn) here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cd "$(dirname "$0")/.."
for tool in emcmake emcc c++; do
  command -v "$tool" >/dev/null || { echo "web.sh: $tool is missing (scripts/setup.sh installs emscripten)" >&2; exit 1; }
done
programs=(koru loopcheck tolscan dualfn koru-import)

# The font compiler runs here, on the build machine.
mkdir -p build-web/host
if [ ! -x build-web/host/koru-font-compiler ] ||
   [ -n "$(find platform/font_compiler platform/font.cpp platform/font_file.cpp platform/cp437.cpp -newer build-web/host/koru-font-compiler)" ]; then
  c++ -std=c++20 -O2 -I. -o build-web/host/koru-font-compiler \
    platform/font_compiler/main.cpp platform/font.cpp platform/font_file.cpp platform/cp437.cpp -lz
fi

if [ ! -f build-web/build.ninja ]; then
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORU_WEB=ON \
    -DKORU_FONT_COMPILER="$PWD/build-web/host/koru-font-compiler" \
    -DEigen3_DIR=/usr/share/eigen3/cmake -DCMAKE_CXX_FLAGS=-fexceptions >/dev/null
fi
cmake --build build-web -j8 --target "${programs[@]}"

site=build-web/site
rm -rf "$site"
mkdir -p "$site/examples"
cp web/index.html web/device.js web/page.js web/style.css "$site/"
for p in "${programs[@]}"; do cp "build-web/$p.js" "build-web/$p.wasm" "$site/"; done
# The example folders and, in examples/index.json, the files of each.
python3 - "$site/examples" <<'PY'
import json, os, shutil, sys
out = sys.argv[1]
folders = {}
for root, dirs, files in os.walk("examples"):
    dirs.sort()
    rel = os.path.relpath(root, "examples")
    name = "top" if rel == "." else rel.replace(os.sep, "/")
    if "/" in name:
        continue
    kept = sorted(f for f in files if not f.endswith(".md") and not f.startswith("."))
    os.makedirs(os.path.join(out, name), exist_ok=True)
    for f in kept:
        shutil.copy(os.path.join(root, f), os.path.join(out, name, f))
    folders[name] = kept
with open(os.path.join(out, "index.json"), "w") as f:
    json.dump(folders, f, indent=1, sort_keys=True)
PY
echo "web.sh: the site is in $site (serve it: python3 -m http.server -d $site)"
