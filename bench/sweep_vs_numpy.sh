#!/usr/bin/env bash
# tolscan's 200-point sensitivity sweep against numpy's 200 inversions of the
# same matrices (bench/compare_numpy.py), side by side: numpy with the
# reference BLAS and LAPACK the distribution installs, and with OpenBLAS
# (one thread) where libopenblas0-pthread is installed.
#
# The share of the core's single-precision peak, measured by
# bench/peak_flops (chains of multiply-adds of the widest vectors the
# processor runs, flops per CPU second), is given two ways:
# - nominal: 12 n^3 flops a point, the plain elimination's count, over the
#   sweep's CPU time. The kernels leave out the updates that cannot change a
#   bit, most of them in a ladder, so this counts work that is not done;
# - measured: the flops the processor retired (perf's
#   fp_ret_sse_avx_ops.all, where this processor and kernel count it) over
#   the CPU time, for the sweep and for the inversion of a dense matrix,
#   where nothing is left out; left out where perf cannot count.
#   bench/sweep_vs_numpy.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bench="$build/bench/bench_sensitivity_bench"
json=$(mktemp)
peakJson=$(mktemp)
trap 'rm -f "$json" "$peakJson"' EXIT
taskset -c 2 "$bench" --benchmark_filter='Sweep200/(40|100)$' \
  --benchmark_min_time=0.5 --benchmark_format=json >"$json" 2>/dev/null
ours() { python3 -c "import json,sys; d=json.load(open('$json'));
print(next(b['cpu_time'] for b in d['benchmarks'] if b['name']=='BM_SensitivitySweep200/$1')/1e3)"; }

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

# The peak: the most flops per CPU second of bench/peak_flops's kernels.
"$build/bench/bench_peak_flops" --benchmark_min_time=0.2 --benchmark_format=json >"$peakJson" 2>/dev/null || true
peak=$(python3 -c "import json; d=json.load(open('$peakJson'));
print(max((b['flops'] for b in d['benchmarks'] if 'flops' in b), default=0))" 2>/dev/null || echo 0)
if ! python3 -c "import sys; sys.exit(0 if $peak > 0 else 1)"; then
  echo "the peak could not be measured (bench/peak_flops)" >&2
  exit 1
fi
echo "measured peak of this core: $(python3 -c "print(f'{$peak/1e9:.1f}')") Gflop/s single precision"

# Retired flops over the CPU time of a benchmark as a share of the peak, or
# nothing where perf cannot count them.
measured() {
  perf stat -x, -e fp_ret_sse_avx_ops.all:u,task-clock taskset -c 2 "$bench" \
    --benchmark_filter="$1" --benchmark_min_time=0.5 2>&1 >/dev/null |
    awk -F, -v peak="$peak" '/fp_ret/ {f = $1} /task-clock/ {t = $1 / 1e3}
      END {if (f > 0 && t > 0) printf "%.0f", 100 * f / t / peak}' || true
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
  share=$(python3 -c "print(f'{12*$n**3/($t/200)/$peak*100:.0f}')")
  sweep=$(measured "Sweep200/$n\$")
  dense=$(measured "DenseInversion/$n\$")
  echo "$line; $share % of peak nominal${sweep:+, $sweep % measured}${dense:+ (dense inversion $dense % measured)}"
done
