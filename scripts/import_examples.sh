#!/usr/bin/env bash
# Regenerates the imported example folders from their netlists with
# koru-import (built into build/ by scripts/setup.sh when it is missing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="${KORU_IMPORT:-$root/build/koru-import}"
[ -x "$tool" ] || "$root/scripts/setup.sh"
cd "$root/examples"
"$tool" --normalize 1000 --output out --dir rc_ladder         rc_ladder/rc_ladder.cir
"$tool" --normalize 1000 --output out --dir sallen_key_import sallen_key_import/sallen_key.cir
"$tool" --normalize 1000 --output out --dir rlc_bandpass      rlc_bandpass/rlc_bandpass.cir
"$tool" --normalize 1000 --output lp  --dir tow_thomas        tow_thomas/tow_thomas.cir
"$tool" --normalize 1000 --output out --dir butterworth4      butterworth4/butterworth4.cir
"$tool" --normalize 1000 --output out --dir mfb_bandpass      mfb_bandpass/mfb_bandpass.cir
