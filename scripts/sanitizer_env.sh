# Sourced by the scripts that run the sanitizer build (sanitize.sh, fuzz.sh,
# storm.sh, terminal_trials.sh): where the build is, how it is configured
# and the options the sanitizers run with.
#
#   KORU_SANITIZE_DIR  the build folder (default build-sanitize/ in the tree)
#   KORU_SANITIZE_OPT  the optimization (default -O0, the quickest to build;
#                      -O1 runs the fuzzers about twice as fast)
#   KORU_SANITIZE_CXX  the compiler (default clang++ when it is installed,
#                      which also builds the fuzz targets; else g++)
# The last two take effect when the folder is configured, the first time it
# is used: give a new KORU_SANITIZE_DIR for other ones.
#   KORU_JOBS          parallel jobs (default: the number of cores)

koru_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sanitize_dir="${KORU_SANITIZE_DIR:-$koru_root/build-sanitize}"
sanitize_opt="${KORU_SANITIZE_OPT:--O0}"
jobs="${KORU_JOBS:-$(nproc)}"
if [ -n "${KORU_SANITIZE_CXX:-}" ]; then
  sanitize_cxx="$KORU_SANITIZE_CXX"
elif command -v clang++ >/dev/null 2>&1; then
  sanitize_cxx=clang++
else
  sanitize_cxx=g++
fi

# A report ends the program with status 86 (a leak: 23), so that a run that
# fails on its own (status 1) is told from a sanitizer finding.
export ASAN_OPTIONS="exitcode=86:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:handle_abort=1"
export UBSAN_OPTIONS="exitcode=86:halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="exitcode=23:suppressions=$koru_root/scripts/lsan.supp:print_suppressions=0"

# Configures (once) and builds the sanitizer build; targets as arguments
# (none: everything).
sanitize_build() {
  if [ ! -f "$sanitize_dir/CMakeCache.txt" ]; then
    local flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
    local debug="$sanitize_opt -g1" fuzz=OFF
    case "$sanitize_cxx" in
      *clang*) debug="$sanitize_opt -gline-tables-only"; fuzz=ON ;;
    esac
    cmake -S "$koru_root" -B "$sanitize_dir" -G Ninja -DCMAKE_CXX_COMPILER="$sanitize_cxx" \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$debug" \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DKORU_BENCH=OFF -DKORU_FUZZ="$fuzz" >/dev/null
  fi
  if [ $# -gt 0 ]; then
    cmake --build "$sanitize_dir" -j"$jobs" --target "$@"
  else
    cmake --build "$sanitize_dir" -j"$jobs"
  fi
}
