#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then the robustness
# checks, each of which fails the run on a finding:
#   1. the normal build (build/) and its test suite;
#   2. the install, the Debian package and its lintian check, and a run of the
#      installed programs outside the tree (scripts/install_check.sh);
#   3. the sanitizer build (build-sanitize/) and the same test suite under
#      AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh);
#   4. every fuzz target for KORU_FUZZ_SECONDS seconds (scripts/fuzz.sh);
#   5. KORU_STORM_RUNS random-key storm runs (scripts/storm.sh);
#   6. KORU_TERMINAL_TRIALS trials of each way of ending loopcheck in a tmux
#      pane (default 2; scripts/terminal_trials.sh);
#   7. the web page (build-web/) in headless Chromium against the native
#      programs, skipped without emscripten or chromium (scripts/web_test.sh).
# KORU_QUICK=1 stops after the first step. The fuzz time (3 s a core, at
# most 15 s) and the storm runs (20 a core) grow with the machine, so that
# the robustness checks take about six minutes on two cores and as long as
# the normal build takes there.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
[ "${KORU_QUICK:-0}" = 1 ] && exit 0

stage() {  # name command...
  local name="$1" start=$SECONDS
  shift
  "$@"
  echo "$name: $((SECONDS - start)) s"
}
stage "install and package" ./scripts/install_check.sh
stage "sanitizer build and tests" ./scripts/sanitize.sh
cores=$(nproc)
fuzz_seconds=$((3 * cores > 15 ? 15 : 3 * cores))
stage "fuzzing" ./scripts/fuzz.sh "${KORU_FUZZ_SECONDS:-$fuzz_seconds}"
stage "storms" ./scripts/storm.sh "${KORU_STORM_RUNS:-$((20 * cores))}"
stage "terminal trials" ./scripts/terminal_trials.sh "${KORU_TERMINAL_TRIALS:-2}"
stage "web page" ./scripts/web_test.sh
