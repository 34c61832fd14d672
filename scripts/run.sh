#!/usr/bin/env bash
# Runs one program (default loopcheck) in the terminal on a working copy of an
# example folder, so that the files the programs write back never touch the
# tree. Each example has its own working folder, work/EXAMPLE (work/top for
# the top folder of examples/; KORU_WORK names another base folder), filled
# afresh from the example on every run. Builds only the program it runs.
#   scripts/run.sh [PROGRAM] [EXAMPLE] [OPTION]...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
programs=(loopcheck tolscan dualfn koru)
examples=()
for d in "$root"/examples/*/; do
  [ -f "$d/DATAFILE.DAT" ] && examples+=("$(basename "$d")")
done
program="${1:-loopcheck}"; [ $# -gt 0 ] && shift
if [[ ! " ${programs[*]} " =~ " $program " ]]; then
  echo "run.sh: no program '$program'; the programs are: ${programs[*]}" >&2
  exit 2
fi
example=""
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
  example="$1"; shift
  if [[ ! " ${examples[*]} " =~ " $example " ]]; then
    echo "run.sh: no example '$example'; the examples are: ${examples[*]} (none: the top folder)" >&2
    exit 2
  fi
fi
"$root/scripts/setup.sh" "$program" >&2
work="${KORU_WORK:-$root/work}/${example:-top}"
mkdir -p "$work"
src="$root/examples${example:+/$example}"
find "$src" -maxdepth 1 -type f -exec cp -f {} "$work"/ \;
cd "$work"
exec "$root/build/$program" "$@"
