#!/bin/sh
# Every platform function a plugin calls is exported by each program that
# loads it: a program that lacks one would fail only when its window or
# printout pictures are asked for (dlopen: undefined symbol).
#   plugin_symbols.sh BUILD_DIR PLUGIN... -- PROGRAM...
set -eu
build=$1
shift
plugins=
while [ "$1" != -- ]; do plugins="$plugins $1"; shift; done
shift
status=0
for program in "$@"; do
  nm -D --defined-only "$build/$program" | awk '{print $3}' | sort -u >"$build/.exported.$$"
  for plugin in $plugins; do
    missing=$(nm -D --undefined-only "$build/$plugin.so" | awk '{print $2}' | grep '^_ZN4koru' | sort -u |
              comm -23 - "$build/.exported.$$")
    if [ -n "$missing" ]; then
      echo "$program does not export what $plugin.so calls:"; echo "$missing" | c++filt
      status=1
    fi
  done
done
rm -f "$build/.exported.$$"
exit $status
