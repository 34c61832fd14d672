#!/usr/bin/env bash
# The speed and memory goals side by side with what this machine measures,
# each with PASS or FAIL. Figures vary with the machine's load: run it on a
# quiet machine.
#   bench/goals.sh [BUILD_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
examples="$here/../examples"
verdict() { python3 -c "import sys; print('PASS' if $1 else 'FAIL')"; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "1. sweep against numpy (200 complex single inversions; goal <= 0.3 at n = 40, <= 0.25 at n = 100, >= 25 % of peak at 100)"
"$here/sweep_vs_numpy.sh" "$build" | tee "$tmp/sweep"
r40=$(awk '/n = 40:/ {for (i = 1; i <= NF; ++i) if ($i == "ratio") print $(i + 1)}' "$tmp/sweep" | tr -d ';')
r100=$(awk '/n = 100:/ {for (i = 1; i <= NF; ++i) if ($i == "ratio") print $(i + 1)}' "$tmp/sweep" | tr -d ';')
p100=$(awk '/n = 100:/ {for (i = 1; i <= NF; ++i) if ($i == "%") print $(i - 1)}' "$tmp/sweep")
[ -n "$r40" ] && echo "   n = 40: $(verdict "$r40 <= 0.3")   n = 100: $(verdict "$r100 <= 0.25")   peak: $(verdict "${p100:-0} >= 25")"

echo "2. the sweep in a terminal against headless (CPU time; goal <= 1.2)"
"$here/terminal_vs_headless.sh" "$build" 99 | tee "$tmp/term"
ratio=$(awk '{for (i = 1; i <= NF; ++i) if ($i == "ratio") print $(i + 1)}' "$tmp/term")
echo "   $(verdict "${ratio:-9} <= 1.2")"

echo "3. start-up to the first menu, headless (instructions; goal < 3 M)"
cp "$examples"/*.DAT "$examples"/KORU.PCW "$tmp/" 2>/dev/null
n=$(cd "$tmp" && perf stat -x, -e instructions:u "$build/loopcheck" --keys '' 2>&1 >/dev/null | awk -F, '/instructions/ {print $1}')
echo "   $n instructions: $(verdict "${n:-99999999} < 3000000")"

echo "4. peak memory with each printer option (the list printed; goal < 16 MB)"
for opt in "" "--printer-pdf out.pdf" "--printer-png page"; do
  kb=$(cd "$tmp" && /usr/bin/time -f '%M' "$build/loopcheck" --keys 'Down Down Enter Esc Enter' $opt 2>&1 >/dev/null | tail -1)
  echo "   ${opt:-LPT1.PRN}: $((kb / 1024)) MB: $(verdict "$kb < 16384")"
done

echo "5. koru-import of a ladder of 200 nodes (goal < 0.3 s)"
{
  echo "RC ladder of 199 sections"; echo "V1 n0 0 AC 1"
  for k in $(seq 1 199); do echo "R$k n$((k - 1)) n$k 1k"; echo "C$k n$k 0 1u"; done
  echo ".end"
} >"$tmp/ladder.cir"
s=$(cd "$tmp" && /usr/bin/time -f '%e' "$build/koru-import" --output n199 ladder.cir 2>&1 >/dev/null | tail -1)
echo "   $s s: $(verdict "${s:-9} < 0.3")"
