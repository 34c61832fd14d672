#!/usr/bin/env bash
# Makes the pictures of the README from the examples with koru-analyze:
# the Bode plot (with the second-order examples/sallen_key_import as an
# overlay), the sensitivity plot and the tolerance band (1 % resistors,
# 5 % capacitors, 10 000 Monte Carlo circuits) and the step response of
# examples/butterworth4; the Nyquist plot of the example loop
# (examples/DATAFILE.DAT); the pole-zero map of examples/mfb_bandpass, whose
# amplifier pole lies far out; the root locus of examples/rc_ladder; and
# koru-design's picture of the filter designed in the README.
# The test DocsPictures.MatchTheExamples draws them again and compares, so
# they stay true; after a deliberate change run this and commit doc/pictures/.
#   scripts/docs_pictures.sh [FOLDER]     (default doc/pictures/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="${KORU_ANALYZE:-$root/build/koru-analyze}"
designer="${KORU_DESIGN:-$root/build/koru-design}"
[ -x "$tool" ] || "$root/scripts/setup.sh"
out="${1:-$root/doc/pictures}"
mkdir -p "$out"
filter="$root/examples/butterworth4"
size=(--plot-size 900x600)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$tool" response "$root/examples/sallen_key_import" --from 0.05 --to 20 --points 241 -o "$tmp/second_order.csv"
"$tool" response "$filter" --from 0.05 --to 20 --points 241 --overlay "$tmp/second_order.csv" \
    --plot "$out/butterworth4_bode.png" "${size[@]}" >/dev/null
"$tool" margins "$root/examples" --plot "$out/loop_nyquist.png" "${size[@]}" >/dev/null
"$tool" roots "$root/examples/mfb_bandpass" --plot "$out/mfb_bandpass_roots.png" "${size[@]}" >/dev/null
"$tool" sensitivity "$filter" --from 0.1 --to 10 --points 201 --plot "$out/butterworth4_sensitivity.png" "${size[@]}" >/dev/null
"$tool" tolerance "$filter" --tol 'R=1%,C=5%' --monte-carlo 10000 --from 0.1 --to 10 --points 201 \
    --plot "$out/butterworth4_tolerance.png" "${size[@]}" >/dev/null
"$tool" step "$filter" --plot "$out/butterworth4_step.png" "${size[@]}" >/dev/null
"$tool" rlocus "$root/examples/rc_ladder" --plot "$out/rc_ladder_rlocus.png" "${size[@]}" >/dev/null
"$designer" lowpass --pass 1k --stop 3k --ripple 1 --attenuation 30 --realize khn --tol 'R=1%,C=2%' \
    --plot "$out/design_lowpass.png" >/dev/null
