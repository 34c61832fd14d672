#!/usr/bin/env bash
# tolscan's 200-point sensitivity sweep against numpy's 200 inversions of the
# same matrices (bench/compare_numpy.py), side by side: numpy with the
# reference BLAS and LAPACK the distribution installs, and with OpenBLAS
# (one thread) where libopenblas0-pthread is installed.
#
# The share of the core's single-precision peak (32 flop/cycle: a 256-bit
# multiply and add each cycle, without FMA) is given two ways:
# - nominal: 12 n^3 flops a point, the plain elimination's count, over the
#   time at the clock CLOCK_GHZ (default 3.0). The kernels leave out the
#   updates that cannot change a bit, most of them in a ladder, so this
#   counts work that is not done;
# - measured: the flops the processor retired over the cycles it took
#   (perf's fp_ret_sse_avx_ops.all, where this processor and kernel offer
#   it), for the sweep and for the inversion of a dense matrix, where
#   nothing is left out.
#   bench/sweep_vs_numpy.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
clock=${CLOCK_GHZ:-3.0}
bench="$build/bench/bench_sensitivity_bench"
json=$(mktemp)
trap 'rm -f "$json"' EXIT
taskset -c 2 "$bench" --benchmark_filter='Sweep200/(40|100)$' \
  --benchmark_min_time=0.5 --benchmark_format=json >"$json" 2>/dev/null
ours() { python3 -c "import json,sys; d=json.load(open('$json'));
print(next(b['real_time'] for b in d['benchmarks'] if b['name']=='BM_SensitivitySweep200/$1')/1e3)"; }

libs=/usr/lib/x86_64-linux-gnu
numpy() {  # LIBRARY_DIRS: "n seconds" lines, or nothing
  LD_LIBRARY_PATH="$1" OPENBLAS_NUM_THREADS=1 taskset -c 2 /usr/bin/python3 \
    "$(dirname "$0")/compare_numpy.py" 40 100 2>/dev/null || true
}
if ! /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
  echo "numpy is not installed (apt-get install python3-numpy): only our figures"
fi
reference=$(numpy "$libs/blas:$libs/lapack")
openblas=""
if [ -e "$libs/openblas-pthread/libblas.so.3" ]; then
  openblas=$(numpy "$libs/openblas-pthread")
else
  echo "OpenBLAS is not installed (apt-get install libopenblas0-pthread): numpy with the reference BLAS only"
fi

# Retired flops per cycle of a benchmark, or nothing.
measured() {
  perf stat -x, -e fp_ret_sse_avx_ops.all:u,cycles:u taskset -c 2 "$bench" \
    --benchmark_filter="$1" --benchmark_min_time=0.5 2>&1 >/dev/null |
    awk -F, '/fp_ret/ {f = $1} /cycles/ {c = $1} END {if (f > 0 && c > 0) printf "%.0f", 100 * f / c / 32}'
}

for n in 40 100; do
  t=$(ours "$n")
  line="n = $n: sweep $t s"
  for side in reference openblas; do
    np_t=$(echo "${!side}" | awk -v n="$n" '$1 == n {print $2}')
    [ -n "$np_t" ] || continue
    label=$([ "$side" = reference ] && echo "numpy" || echo "numpy+OpenBLAS")
    line="$line, $label $np_t s (ratio $(python3 -c "print(f'{$t/$np_t:.2f}')"))"
  done
  share=$(python3 -c "print(f'{12*$n**3/($t/200)/($clock*1e9*32)*100:.0f}')")
  sweep=$(measured "Sweep200/$n\$")
  dense=$(measured "DenseInversion/$n\$")
  echo "$line; $share % of peak nominal${sweep:+, $sweep % measured}${dense:+ (dense inversion $dense % measured)}"
done
