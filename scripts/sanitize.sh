#!/usr/bin/env bash
# The sanitizer build: every library, program and test built with
# AddressSanitizer and UndefinedBehaviorSanitizer (-fno-omit-frame-pointer,
# no recovery) into build-sanitize/, and the whole test suite run there, so
# that each scripted run of a program is a run under the sanitizers too.
# With clang (the default when installed) the same build holds the fuzz
# targets (scripts/fuzz.sh).
#   scripts/sanitize.sh           configure, build, run the test suite
#   scripts/sanitize.sh --build   configure and build only
# Options in the environment: see scripts/sanitizer_env.sh.
set -euo pipefail
source "$(dirname "$0")/sanitizer_env.sh"
cd "$koru_root"

sanitize_build
[ "${1:-}" = "--build" ] && exit 0

# The window backend's tests load SDL and the X and D-Bus libraries, some of
# which are unloaded before the leak check, so that no suppression can name
# their allocations: those tests run without the leak check, all the others
# with it. DocsPictures redraws the README's pictures, among them a Monte
# Carlo band of 10 000 circuits, which takes minutes at -O0 under the
# sanitizers (330 s measured on a loaded machine); it checks pictures, not
# memory, and the programs it runs are run under the sanitizers by the
# analyze tests, so it runs in the normal build only.
status=0
ctest --test-dir "$sanitize_dir" --output-on-failure -j"$jobs" --timeout 300 -E '^Window|^DocsPictures' || status=1
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
  ctest --test-dir "$sanitize_dir" --output-on-failure -j"$jobs" --timeout 300 -R '^Window' || status=1
exit $status
