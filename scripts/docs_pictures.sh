#!/usr/bin/env bash
# Makes the pictures of the README from the examples with koru-analyze:
# the Bode plot, the sensitivity plot and the tolerance band (1 % resistors,
# 5 % capacitors, 10 000 Monte Carlo circuits) of examples/butterworth4.
# The test DocsPictures.MatchTheExamples draws them again and compares, so
# they stay true; after a deliberate change run this and commit docs/.
#   scripts/docs_pictures.sh [FOLDER]     (default docs/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="${KORU_ANALYZE:-$root/build/koru-analyze}"
[ -x "$tool" ] || "$root/scripts/setup.sh"
out="${1:-$root/docs}"
mkdir -p "$out"
filter="$root/examples/butterworth4"
size=(--plot-size 900x600)
"$tool" response "$filter" --from 0.05 --to 20 --points 241 --plot "$out/butterworth4_bode.png" "${size[@]}" >/dev/null
"$tool" sensitivity "$filter" --from 0.1 --to 10 --points 201 --plot "$out/butterworth4_sensitivity.png" "${size[@]}" >/dev/null
"$tool" tolerance "$filter" --tol 'R=1%,C=5%' --monte-carlo 10000 --from 0.1 --to 10 --points 201 \
    --plot "$out/butterworth4_tolerance.png" "${size[@]}" >/dev/null
