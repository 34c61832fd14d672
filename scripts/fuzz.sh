#!/usr/bin/env bash
# Runs every libFuzzer target of fuzz/ (or those named) for a given time
# each, in the sanitizer build (scripts/sanitize.sh builds it with clang).
#   scripts/fuzz.sh [SECONDS] [TARGET ...]    default 15 s each, all targets
# Targets run side by side, KORU_FUZZ_JOBS at a time (default: the cores).
# Each starts from its seeds in fuzz/corpus/NAME/ and from what earlier runs
# found (build-sanitize/fuzz-corpus/NAME/, kept between runs); a crash,
# sanitizer report, uncaught exception, leak, timeout (10 s an input) or an
# allocation beyond the limits (-rss_limit_mb=512, -malloc_limit_mb=256) is
# a finding: its input is kept in build-sanitize/fuzz-findings/ and the
# script fails. Reproduce one with
#   build-sanitize/fuzz/fuzz_NAME build-sanitize/fuzz-findings/NAME-crash-...
# A longer run, e.g. an hour each on 4 cores:
#   KORU_SANITIZE_OPT=-O1 KORU_FUZZ_JOBS=4 scripts/fuzz.sh 3600
set -euo pipefail
source "$(dirname "$0")/sanitizer_env.sh"
cd "$koru_root"

seconds="${1:-15}"
[ $# -gt 0 ] && shift
case "$sanitize_cxx" in *clang*) ;; *) echo "fuzz.sh: the fuzz targets need clang++" >&2; exit 1 ;; esac
sanitize_build koru_fuzzers >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$sanitize_dir"/fuzz/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi

logs="$sanitize_dir/fuzz-logs"
findings="$sanitize_dir/fuzz-findings"
mkdir -p "$logs" "$findings"
# Within the fuzzer a leak is a finding too, but libFuzzer checks for it
# itself; a report's exit status is libFuzzer's own.
# A smaller quarantine keeps the memory of a long run well below the limit.
export ASAN_OPTIONS="quarantine_size_mb=32:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

run_target() {
  local name="$1" exe="$sanitize_dir/fuzz/fuzz_$1"
  local work="$sanitize_dir/fuzz-corpus/$name" seeds="$koru_root/fuzz/corpus/$name"
  local dict=() extra=()
  mkdir -p "$work"
  [ -f "$koru_root/fuzz/dict/$name.dict" ] && dict=("-dict=$koru_root/fuzz/dict/$name.dict")
  [ -d "$seeds" ] && extra=("$seeds")
  local rc=0
  "$exe" -max_total_time="$seconds" -rss_limit_mb=512 -malloc_limit_mb=256 -timeout=10 \
    -max_len=8192 -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$findings/$name-" \
    "${dict[@]}" "$work" "${extra[@]}" >"$logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$name.status"
}

fuzz_jobs="${KORU_FUZZ_JOBS:-$jobs}"
failed=()
running=0
for name in "${targets[@]}"; do
  if [ ! -x "$sanitize_dir/fuzz/fuzz_$name" ]; then echo "fuzz.sh: no target $name" >&2; exit 1; fi
  rm -f "$logs/$name.status"
  if [ "$running" -ge "$fuzz_jobs" ]; then wait -n || true; running=$((running - 1)); fi
  run_target "$name" &
  running=$((running + 1))
done
wait
for name in "${targets[@]}"; do
  if [ "$(cat "$logs/$name.status" 2>/dev/null)" = 0 ]; then result=ok; else result=FINDING; failed+=("$name"); fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$logs/$name.log" | tail -1 | grep -o '[0-9]*' || echo "?")
  printf 'fuzz %-22s %8s runs  cov %5s  %s\n' "$name" "$runs" "$cov" "$result"
done
if [ ${#failed[@]} -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo "---- fuzz_$name ($logs/$name.log)"
    grep -E 'FINDING|ERROR|SUMMARY|runtime error|Test unit written|==[0-9]+==' "$logs/$name.log" | head -20
  done
  echo "fuzz: ${#targets[@]} targets, ${#failed[@]} with findings"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, no finding"
