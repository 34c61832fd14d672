#!/usr/bin/env bash
# Random-key storms: the four programs run headless in the sanitizer build
# on copies of the example folders with random, seeded key scripts; no run
# may crash, hang, trip a sanitizer or leave a file that is not whole and in
# the DOS format (tests/storm/storm.cpp says what is checked).
#   scripts/storm.sh [RUNS] [SEED]     default 200 runs from seed 1
# A finding names its seed and keeps its folder; repeat it alone with
#   build-sanitize/koru-storm --bin build-sanitize --examples examples \
#     --seed SEED --runs 1 --keep
# Options in the environment: see scripts/sanitizer_env.sh.
set -euo pipefail
source "$(dirname "$0")/sanitizer_env.sh"
cd "$koru_root"

runs="${1:-200}"
seed="${2:-1}"
sanitize_build koru-storm koru tolscan loopcheck dualfn >/dev/null
# The launcher's shell item runs this shell; its input is /dev/null.
export SHELL=/bin/sh
"$sanitize_dir/koru-storm" --bin "$sanitize_dir" --examples "$koru_root/examples" \
  --runs "$runs" --seed "$seed" --jobs "$jobs" --timeout 60 --work "$sanitize_dir/storm"
