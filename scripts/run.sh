#!/usr/bin/env bash
# Runs one program (default loopcheck) in the terminal on a working copy of
# examples/, so that the files the programs write back never touch the tree.
#   scripts/run.sh [loopcheck|tolscan|dualfn|koru] [example-folder] [options]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-loopcheck}"; shift || true
example="${1:-}"
if [ -n "$example" ] && [ -d "$root/examples/$example" ]; then shift; else example=""; fi
[ -x "$root/build/$program" ] || "$root/scripts/setup.sh"
work="${KORU_WORK:-$root/work}"
mkdir -p "$work"
src="$root/examples${example:+/$example}"
find "$src" -maxdepth 1 -type f -exec cp -f {} "$work"/ \;
cd "$work"
exec "$root/build/$program" "$@"
