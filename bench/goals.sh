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

echo "1. sweep against numpy (200 complex single inversions; goal <= 0.3 at n = 40, <= 0.25 at n = 100;"
echo "   <= 0.5 against numpy with OpenBLAS where installed; >= 25 % of peak at n = 100, 12 n^3 flops a point)"
"$here/sweep_vs_numpy.sh" "$build" | tee "$tmp/sweep"
# figure LABEL N: the number after LABEL on the line of n = N.
figure() { grep "n = $2:" "$tmp/sweep" | grep -o "$1" | head -1 | grep -o '[0-9.]*$'; }
r40=$(figure 'numpy [0-9.e-]* s (ratio [0-9.]*' 40)
r100=$(figure 'numpy [0-9.e-]* s (ratio [0-9.]*' 100)
o40=$(figure 'OpenBLAS [0-9.e-]* s (ratio [0-9.]*' 40)
o100=$(figure 'OpenBLAS [0-9.e-]* s (ratio [0-9.]*' 100)
p100=$(grep "n = 100:" "$tmp/sweep" | grep -o '[0-9]* % of peak nominal' | grep -o '^[0-9]*')
d100=$(grep "n = 100:" "$tmp/sweep" | grep -o 'dense inversion [0-9]* %' | grep -o '[0-9]*')
if [ -n "$r40" ]; then
  echo "   n = 40: $(verdict "$r40 <= 0.3")   n = 100: $(verdict "$r100 <= 0.25")   peak: $(verdict "${p100:-0} >= 25")"
  [ -n "$o40" ] && echo "   OpenBLAS n = 40: $(verdict "$o40 <= 0.5")   n = 100: $(verdict "$o100 <= 0.5")"
  [ -n "$d100" ] && echo "   measured flops of the dense inversion at n = 100: $(verdict "$d100 >= 25")"
fi

echo "2. the sweep in a terminal against headless (CPU time; goal <= 1.2)"
"$here/terminal_vs_headless.sh" "$build" 199 | tee "$tmp/term"
ratio=$(awk '{for (i = 1; i <= NF; ++i) if ($i == "ratio") print $(i + 1)}' "$tmp/term")
echo "   $(verdict "${ratio:-9} <= 1.2")"

echo "3. start-up to the first menu, headless and in the terminal (instructions; goal < 3 M; SDL2 and cairo not linked)"
cp "$examples"/*.DAT "$examples"/KORU.PCW "$tmp/" 2>/dev/null
# The terminal runs are in a real terminal (a tmux pane, as bench/terminal_vs_headless.sh).
socket="koru-goals-$$"
startup() {
  rm -f "$tmp/count" "$tmp/done"
  if [ "$2" = terminal ]; then
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$tmp" \
      "perf stat -x, -o '$tmp/count' -e instructions:u '$build/$1' --display terminal --keys ''; touch '$tmp/done'; sleep 30"
    for _ in $(seq 1 100); do [ -f "$tmp/done" ] && break; sleep 0.1; done
    tmux -L "$socket" kill-server 2>/dev/null
  else
    (cd "$tmp" && perf stat -x, -o "$tmp/count" -e instructions:u "$build/$1" --display headless --keys '' >/dev/null 2>&1)
  fi
  awk -F, '/instructions/ {print $1}' "$tmp/count" 2>/dev/null
}
for program in loopcheck tolscan dualfn; do
  h=$(startup "$program" headless)
  t=$(startup "$program" terminal)
  libs=$(ldd "$build/$program" | wc -l)
  big=$(ldd "$build/$program" | grep -c -i 'sdl\|cairo')
  echo "   $program: headless $h, terminal $t instructions, $libs libraries:" \
       "$(verdict "${h:-99999999} < 3000000 and ${t:-99999999} < 3000000 and $big == 0")"
done
# The launcher draws its title before its menu: its own work, shown apart.
echo "   koru (with its title): headless $(startup koru headless), terminal $(startup koru terminal) instructions"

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

echo "6. koru-analyze noise of a ladder of 200 nodes at 201 points against ngspice .noise (whole process; goal >= 20x)"
if command -v ngspice > /dev/null; then
  if python3 "$here/noise_vs_ngspice.py" --build "$build" | sed 's/^/   /'; then echo "   PASS"; else echo "   FAIL"; fi
else
  echo "   ngspice is not installed: not measured"
fi
