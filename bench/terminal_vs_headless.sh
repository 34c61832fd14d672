#!/usr/bin/env bash
# The CPU time of tolscan's 200-point sensitivity sweep (graph) on an RC ladder
# of N sections (default 99: 100 unknowns with the source; imported with the
# frequency normalized to 1000, so that long ladders import), run once headless
# and once in a real terminal (a tmux pane), with the same keys; prints both
# and their ratio. The terminal should add at most a fifth.
#   bench/terminal_vs_headless.sh [BUILD_DIR] [SECTIONS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
sections=${2:-99}
dir=$(mktemp -d)
socket="koru-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
{
  echo "RC ladder of $sections sections"
  echo "V1 n0 0 AC 1"
  for k in $(seq 1 "$sections"); do
    echo "R$k n$((k - 1)) n$k 1k"
    echo "C$k n$k 0 1u"
  done
  echo ".end"
} >"$dir/ladder.cir"
(cd "$dir" && "$build/koru-import" --normalize 1000 --output "n$sections" ladder.cir >/dev/null)
printf '2,1,1,""\r\n' >"$dir/CARD____.DAT"
cp "$dir/DATAFILE.DAT" "$dir/DATAFILE.ORIG"
# Sensitivity of |H(jw)|, element R1, Sensitivity Graph, 200 points, the
# graph, and out again.
keys='Down Down Enter Down Enter Enter Enter Enter Enter Enter "200" Enter Enter Esc Esc Esc Esc'
cpu() { awk '{print $1 + $2}' "$1"; }
(cd "$dir" && /usr/bin/time -f '%U %S' -o "$dir/headless.time" "$build/tolscan" --keys "$keys" >/dev/null)
cp "$dir/DATAFILE.ORIG" "$dir/DATAFILE.DAT"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$dir" \
  "/usr/bin/time -f '%U %S' -o '$dir/terminal.time' '$build/tolscan' --display terminal --keys '$keys'; touch '$dir/done'; sleep 60"
for _ in $(seq 1 600); do [ -f "$dir/done" ] && break; sleep 0.1; done
[ -f "$dir/done" ] || { echo "the terminal run did not end" >&2; exit 1; }
h=$(cpu "$dir/headless.time") t=$(cpu "$dir/terminal.time")
python3 -c "h, t = $h, $t; print(f'sweep of {$sections + 1} unknowns: headless {h:.2f} s, terminal {t:.2f} s CPU, ratio {t / h if h else float(\"nan\"):.2f} (goal <= 1.2)')"
