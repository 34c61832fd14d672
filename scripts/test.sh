#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then the robustness
# checks, each of which fails the run on a finding:
#   1. the normal build (build/) and its test suite;
#   2. the sanitizer build (build-sanitize/) and the same test suite under
#      AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh);
#   3. every fuzz target for KORU_FUZZ_SECONDS seconds (default 10;
#      scripts/fuzz.sh).
# KORU_QUICK=1 stops after the first step.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
[ "${KORU_QUICK:-0}" = 1 ] && exit 0

start=$SECONDS
./scripts/sanitize.sh
echo "sanitizer build and tests: $((SECONDS - start)) s"
start=$SECONDS
./scripts/fuzz.sh "${KORU_FUZZ_SECONDS:-10}"
echo "fuzzing: $((SECONDS - start)) s"
