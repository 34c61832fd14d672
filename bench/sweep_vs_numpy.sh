#!/usr/bin/env bash
# tolscan's 200-point sensitivity sweep against numpy's 200 inversions of the
# same matrices (bench/compare_numpy.py), side by side, with the share of
# the core's single-precision peak the inversion reaches (flops counted as
# 12 n^3 a point; peak: 32 flop/cycle, 256-bit multiply and add each cycle,
# without FMA, at the clock given as CLOCK_GHZ, default 3.0).
#   bench/sweep_vs_numpy.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
clock=${CLOCK_GHZ:-3.0}
json=$(mktemp)
trap 'rm -f "$json"' EXIT
taskset -c 2 "$build/bench/bench_sensitivity_bench" --benchmark_filter='Sweep200/(40|100)$' \
  --benchmark_min_time=0.5 --benchmark_format=json >"$json" 2>/dev/null
ours() { python3 -c "import json,sys; d=json.load(open('$json'));
print(next(b['real_time'] for b in d['benchmarks'] if b['name']=='BM_SensitivitySweep200/$1')/1e3)"; }
if ! /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
  echo "numpy is not installed (apt-get install python3-numpy): only our figures"
fi
numpy=$(taskset -c 2 /usr/bin/python3 "$(dirname "$0")/compare_numpy.py" 40 100 2>/dev/null || true)
for n in 40 100; do
  t=$(ours "$n")
  np_t=$(echo "$numpy" | awk -v n="$n" '$1 == n {print $2}')
  share=$(python3 -c "print(f'{12*$n**3/($t/200)/($clock*1e9*32)*100:.0f}')")
  if [ -n "$np_t" ]; then
    ratio=$(python3 -c "print(f'{$t/$np_t:.2f}')")
    echo "n = $n: sweep $t s, numpy $np_t s, ratio $ratio; $share % of peak"
  else
    echo "n = $n: sweep $t s; $share % of peak"
  fi
done
