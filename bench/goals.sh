#!/usr/bin/env bash
# The speed and memory goals side by side with what this machine measures,
# each with PASS or FAIL; exits 1 when any goal fails or cannot be measured
# (a command that fails is a FAIL, never a figure). Times are CPU time
# (user + system, /usr/bin/time) unless a goal names wall time, and
# instruction counts come from perf where it counts them, else from
# callgrind, so a loaded machine or one without hardware counters still
# measures. The wall-time goal (Monte Carlo on every core) wants a quiet
# machine.
#   bench/goals.sh [BUILD_DIR]        (GOALS="3 9" runs rows 3 and 9 only)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
examples="$here/../examples"
analyze="$build/koru-analyze"
py=/usr/bin/python3  # numpy comes from the distribution
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
: >"$tmp/failed"
# verdict CONDITION [WHAT]: PASS or FAIL (a python expression); a FAIL or a
# condition that cannot be read (a figure missing) is remembered.
verdict() {
  if python3 -c "import sys; sys.exit(0 if ($1) else 1)" 2>/dev/null; then echo PASS
  else echo FAIL; echo "${2:-$1}" >>"$tmp/failed"; fi
}
fail() { echo "   FAIL: $1"; echo "$1" >>"$tmp/failed"; }
# measure NAME COMMAND...: runs COMMAND in $tmp with its output to
# $tmp/NAME.out and sets cpu (s, from the kernel's accounting, to the
# microsecond), wall (s) and mb (peak resident MB); false (with a FAIL
# printed) when the command fails or runs past 300 s. The peak comes from
# GNU time, whose child starts from its own small process: a child forked
# from python would count python's 13 MB before its exec.
measure() {
  local name=$1; shift
  if (cd "$tmp" && python3 -c '
import os, resource, signal, subprocess, sys, time
start = time.perf_counter()
with open(sys.argv[2], "w") as out, open(sys.argv[3], "w") as err:
    child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", sys.argv[4], *sys.argv[5:]],
                             stdout=out, stderr=err, start_new_session=True)
    try:
        status = child.wait(timeout=300)
    except subprocess.TimeoutExpired:
        os.killpg(child.pid, signal.SIGKILL); child.wait()
        err.write("no end within 300 s\n"); status = 124
wall = time.perf_counter() - start
r = resource.getrusage(resource.RUSAGE_CHILDREN)
try:
    kb = int(open(sys.argv[4]).read().split()[-1])
except (OSError, ValueError, IndexError):
    kb = -1024
with open(sys.argv[1], "w") as f:
    f.write(f"{r.ru_utime + r.ru_stime:.4f} {wall:.3f} {kb // 1024}\n")
sys.exit(status)' "$tmp/$name.time" "$tmp/$name.out" "$tmp/$name.err" "$tmp/$name.rss" "$@"); then
    read -r cpu wall mb <"$tmp/$name.time"
  else
    fail "$name: $* failed ($(grep -v '^Command exited with' "$tmp/$name.err" | tail -1 | cut -c1-120))"
    cpu=""; wall=""; mb=""; return 1
  fi
}
# mean_cpu NAME RUNS COMMAND...: measure RUNS times; cpu is the mean (a
# command of a few milliseconds is below the resolution of one run).
mean_cpu() {
  local name=$1 runs=$2 sum=0; shift 2
  for _ in $(seq 1 "$runs"); do
    measure "$name" "$@" || return 1
    sum=$(python3 -c "print($sum + $cpu)")
  done
  cpu=$(python3 -c "print(f'{$sum / $runs:.5f}')")
}
load() { cut -d' ' -f1-3 /proc/loadavg; }
# want N: row N is run (GOALS="3 9" bench/goals.sh runs rows 3 and 9 only).
want() { [ -z "${GOALS:-}" ] || [[ " $GOALS " == *" $1 "* ]]; }
# ladder SECTIONS FILE: an RC ladder (1 kohm, 10 nF a section), output at
# node nSECTIONS.
ladder() {
  { echo "RC ladder of $1 sections"; echo "V1 n0 0 AC 1"
    for k in $(seq 1 "$1"); do echo "R$k n$((k - 1)) n$k 1k"; echo "C$k n$k 0 10n"; done
    echo ".end"; } >"$2"
}
# Instructions of a whole process: perf where it counts, else callgrind.
if perf stat -x, -e instructions:u true 2>&1 >/dev/null | grep -q '^[0-9]'; then counter=perf; else counter=callgrind; fi
# count FILE COMMAND...: the command's user instructions into FILE.
count_cmd() {
  local file=$1; shift
  if [ "$counter" = perf ]; then
    printf "perf stat -x, -o '%s' -e instructions:u" "$file"
  else
    printf "valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file='%s'" "$file"
  fi
}
instructions() {  # FILE: the count, or nothing
  if [ "$counter" = perf ]; then awk -F, '/instructions/ && $1 ~ /^[0-9]+$/ {print $1}' "$1" 2>/dev/null
  else grep -o 'Collected : [0-9]*' "$1" 2>/dev/null | grep -o '[0-9]*$'; fi
}

if want 1; then
echo "1. sweep against numpy (200 complex single inversions; goal <= 0.3 at n = 40, <= 0.25 at n = 100;"
echo "   <= 0.5 against numpy with OpenBLAS where installed; >= 25 % of the measured peak at n = 100, 12 n^3 flops a point)"
if "$here/sweep_vs_numpy.sh" "$build" >"$tmp/sweep" 2>&1; then
  sed 's/^/   /' "$tmp/sweep"
  # figure LABEL N: the number after LABEL on the line of n = N.
  figure() { grep "n = $2:" "$tmp/sweep" | grep -o "$1" | head -1 | grep -o '[0-9.]*$'; }
  r40=$(figure 'numpy [0-9.e-]* s (ratio [0-9.]*' 40)
  r100=$(figure 'numpy [0-9.e-]* s (ratio [0-9.]*' 100)
  o40=$(figure 'OpenBLAS [0-9.e-]* s (ratio [0-9.]*' 40)
  o100=$(figure 'OpenBLAS [0-9.e-]* s (ratio [0-9.]*' 100)
  p100=$(grep "n = 100:" "$tmp/sweep" | grep -o '[0-9]* % of peak nominal' | grep -o '^[0-9]*')
  d100=$(grep "n = 100:" "$tmp/sweep" | grep -o 'dense inversion [0-9]* %' | grep -o '[0-9]*')
  echo "   n = 40: $(verdict "${r40:-9} <= 0.3" "sweep n = 40")   n = 100: $(verdict "${r100:-9} <= 0.25" "sweep n = 100")" \
       "  peak: $(verdict "${p100:-0} >= 25" "sweep share of peak")"
  [ -n "$o40" ] && echo "   OpenBLAS n = 40: $(verdict "$o40 <= 0.5")   n = 100: $(verdict "${o100:-9} <= 0.5")"
  [ -n "$d100" ] && echo "   measured flops of the dense inversion at n = 100: $(verdict "$d100 >= 25")"
else
  sed 's/^/   /' "$tmp/sweep"; fail "bench/sweep_vs_numpy.sh failed"
fi

fi

if want 2; then
echo "2. the sweep in a terminal against headless (CPU time; goal <= 1.2)"
if "$here/terminal_vs_headless.sh" "$build" 199 >"$tmp/term" 2>&1; then
  sed 's/^/   /' "$tmp/term"
  ratio=$(awk '{for (i = 1; i <= NF; ++i) if ($i == "ratio") print $(i + 1)}' "$tmp/term")
  echo "   $(verdict "${ratio:-9} <= 1.2" "terminal against headless")"
else
  sed 's/^/   /' "$tmp/term"; fail "bench/terminal_vs_headless.sh failed"
fi

fi

if want 3; then
echo "3. start-up to the first menu, headless and in the terminal ($counter instructions; goal < 3 M; SDL2 and cairo not linked)"
cp "$examples"/*.DAT "$examples"/KORU.PCW "$tmp/" 2>/dev/null
# The terminal runs are in a real terminal (a tmux pane, as bench/terminal_vs_headless.sh).
socket="koru-goals-$$"
startup() {  # PROGRAM headless|terminal: the count, or nothing when the run failed
  rm -f "$tmp/count" "$tmp/done" "$tmp/status"
  local counted
  counted=$(count_cmd "$tmp/count")
  if [ "$2" = terminal ]; then
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$tmp" \
      "$counted '$build/$1' --display terminal --keys ''; echo \$? >'$tmp/status'; touch '$tmp/done'; sleep 30"
    for _ in $(seq 1 600); do [ -f "$tmp/done" ] && break; sleep 0.1; done
    tmux -L "$socket" kill-server 2>/dev/null
  else
    (cd "$tmp" && eval "$counted '$build/$1' --display headless --keys ''" >/dev/null 2>&1; echo $? >"$tmp/status")
  fi
  [ "$(cat "$tmp/status" 2>/dev/null)" = 0 ] && instructions "$tmp/count"
}
for program in loopcheck tolscan dualfn; do
  h=$(startup "$program" headless)
  t=$(startup "$program" terminal)
  libs=$(ldd "$build/$program" | wc -l)
  big=$(ldd "$build/$program" | grep -c -i 'sdl\|cairo')
  echo "   $program: headless ${h:-failed}, terminal ${t:-failed} instructions, $libs libraries:" \
       "$(verdict "${h:-99999999} < 3000000 and ${t:-99999999} < 3000000 and $big == 0" "$program start-up")"
done
# The launcher plays its title before its menu: the tones' time is the
# title's own (the ticks of --sound-log at 18.2 a second); in a terminal
# nothing else may cost wall time (goal: within 0.3 s of it).
kh=$(startup koru headless); kt=$(startup koru terminal)
(cd "$tmp" && "$build/koru" --display headless --keys '' --sound-log "$tmp/koru.sound" >/dev/null 2>&1)
title=$(awk '$1 == "tone" {t += $3} END {printf "%.3f", t / 18.2}' "$tmp/koru.sound" 2>/dev/null)
rm -f "$tmp/done" "$tmp/koru.wall"
cat >"$tmp/koru_wall.py" <<'PY'
import subprocess, sys, time
start = time.perf_counter()
status = subprocess.run(sys.argv[2:]).returncode
with open(sys.argv[1], "w") as f:
    f.write(f"{status} {time.perf_counter() - start:.3f}\n")
PY
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$tmp" \
  "python3 '$tmp/koru_wall.py' '$tmp/koru.wall' '$build/koru' --display terminal --keys ''; touch '$tmp/done'; sleep 30"
for _ in $(seq 1 600); do [ -f "$tmp/done" ] && break; sleep 0.1; done
tmux -L "$socket" kill-server 2>/dev/null
read -r kstatus kwall <"$tmp/koru.wall" 2>/dev/null || kstatus=1
if [ "${kstatus:-1}" = 0 ] && [ -n "$title" ] && [ -n "$kh" ] && [ -n "$kt" ]; then
  echo "   koru (with its title): headless $kh, terminal $kt instructions; in the terminal $kwall s wall to its menu," \
       "its title's tones $title s: $(verdict "$kwall <= $title + 0.3" "koru start-up wall time")"
else
  fail "koru start-up not measured (headless ${kh:-failed}, terminal ${kt:-failed}, wall status ${kstatus:-none})"
fi

fi

if want 4; then
echo "4. peak memory with each printer option (loopcheck's list printed; tolscan's sensitivity graph of a"
echo "   100-unknown ladder printed; goal < 16 MB)"
cp "$examples"/*.DAT "$examples"/KORU.PCW "$tmp/" 2>/dev/null
for opt in "" "--printer-pdf out.pdf" "--printer-png page"; do
  if measure print "$build/loopcheck" --keys 'Down Down Enter Esc Enter' $opt; then
    echo "   loopcheck ${opt:-LPT1.PRN}: $mb MB: $(verdict "$mb < 16" "loopcheck printout ${opt:-LPT1.PRN}")"
  fi
done
mkdir -p "$tmp/graph"
ladder 99 "$tmp/graph/ladder.cir"
if (cd "$tmp/graph" && "$build/koru-import" --normalize 1000 --output n99 ladder.cir >/dev/null 2>&1); then
  cp "$tmp/graph/DATAFILE.DAT" "$tmp/graph/DATAFILE.ORIG"
  printf '2,1,1,""\r\n' >"$tmp/graph/CARD____.DAT"
  # As bench/terminal_vs_headless.sh: sensitivity of |H(jw)|, element R1,
  # Sensitivity Graph of 200 points; then [P]rint and out again.
  for opt in "" "--printer-pdf out.pdf" "--printer-png page"; do
    cp "$tmp/graph/DATAFILE.ORIG" "$tmp/graph/DATAFILE.DAT"
    if measure graph_print sh -c "cd graph && exec '$build/tolscan' --keys 'Down Down Enter Down Enter Enter Enter Enter Enter Enter \"200\" Enter Enter Esc \"P\" Space Esc Esc Esc Esc' $opt"; then
      echo "   tolscan graph ${opt:-LPT1.PRN}: $mb MB: $(verdict "$mb < 16" "tolscan graph printout ${opt:-LPT1.PRN}")"
    fi
  done
else
  fail "koru-import of the 99-section ladder failed"
fi

fi

if want 5; then
echo "5. koru-import of a ladder of 400 nodes (CPU time; goal <= 0.05 s)"
# At its own frequency 1/(2 pi RC): in kHz its 399 poles reach 64 and the
# coefficients of D pass double precision (the importer refuses, naming
# the band of units that hold them).
mkdir -p "$tmp/import400"
ladder 399 "$tmp/import400/ladder.cir"
if measure import400 sh -c "cd import400 && exec '$build/koru-import' --normalize 15915 --output n399 ladder.cir"; then
  echo "   $cpu s: $(verdict "$cpu <= 0.05" "koru-import 400 nodes")"
fi

fi

if want 6; then
echo "6. koru-analyze noise of a ladder of 200 nodes at 201 points against ngspice .noise (whole process; goal >= 20x)"
if command -v ngspice > /dev/null; then
  if python3 "$here/noise_vs_ngspice.py" --build "$build" | sed 's/^/   /'; then echo "   PASS"; else fail "noise against ngspice"; fi
else
  fail "ngspice is not installed: noise not measured"
fi

fi

if want 7; then
echo "7. koru-analyze response of a ladder at 1001 points against ngspice .ac (whole process, CPU time;"
echo "   goal <= 1.0x, 40 ... 1000 nodes, no hang: 300 s at most)"
if command -v ngspice > /dev/null; then
  for nodes in 40 100 200 1000; do
    sections=$((nodes - 1))
    ladder "$sections" "$tmp/r$nodes.cir"
    { grep -v '^\.end' "$tmp/r$nodes.cir"
      echo ".control"; echo "set filetype=ascii"; echo "ac dec 250 10 100k"; echo "write r$nodes.raw v(n$sections)"
      echo "quit"; echo ".endc"; echo ".end"; } >"$tmp/r$nodes.sp"
    measure "ngspice$nodes" ngspice -b "r$nodes.sp" && ng=$cpu || continue
    measure "response$nodes" "$analyze" response "r$nodes.cir" --node "n$sections" --normalize 1000 --hz \
      --from 10 --to 100000 --points 1001 -o "r$nodes.csv" && ours=$cpu || continue
    echo "   $nodes nodes: koru-analyze $ours s, ngspice $ng s:" \
         "$(verdict "$ours <= 1.0 * max($ng, 0.001)" "response $nodes nodes against ngspice")"
  done
else
  fail "ngspice is not installed: response not measured"
fi

fi

# A Butterworth denominator of degree N as an expression in s (its
# coefficients are computed by whoever reads it).
butterworth() {
  python3 -c "
import math; n = $1; f = ['(s+1)'] if n % 2 else []
f += ['(s^2+%.17g*s+1)' % (2 * math.sin((2 * k + 1) * math.pi / (2 * n))) for k in range(n // 2)]
print('*'.join(f))"
}
# CPU time of a whole process that does nothing: --version, subtracted
# from the rows that compare a computation with the numerical library.
if want 8 || want 9; then mean_cpu version 10 "$analyze" --version && base=$cpu || base=0; fi

if want 8; then
echo "8. koru-analyze response --tf at 10 001 points against numpy's freqs-like evaluation (polyval of N and D at jw;"
echo "   CPU time of the whole process minus --version, means of 10 runs; goal <= 3x at degree 5, 20, 50)"
for degree in 5 20 50; do
  den=$(butterworth "$degree")
  mean_cpu "tf$degree" 10 "$analyze" response --tf "1/($den)" --from 0.01 --to 100 --points 10001 -o "tf$degree.csv" || continue
  ours=$(python3 -c "print(f'{max($cpu - $base, 0):.4f}')")
  ref=$($py - "$degree" <<'PY' 2>/dev/null
import math, sys, time
import numpy as np
n = int(sys.argv[1])
poles = [complex(-math.sin((2 * k + 1) * math.pi / (2 * n)), math.cos((2 * k + 1) * math.pi / (2 * n))) for k in range(n)]
a = np.real(np.poly(poles)); b = np.array([1.0])
w = np.logspace(-2, 2, 10001)
runs, start = 0, time.process_time()
while time.process_time() - start < 0.5:
    s = 1j * w; h = np.polyval(b, s) / np.polyval(a, s); mag = 20 * np.log10(abs(h)); ph = np.unwrap(np.angle(h))
    runs += 1
print(f"{(time.process_time() - start) / runs:.5f}")
PY
)
  [ -n "$ref" ] || { fail "numpy is not installed: response --tf not compared"; break; }
  echo "   degree $degree: koru-analyze $ours s, numpy $ref s: $(verdict "$ours <= 3 * $ref" "response --tf degree $degree")"
done

fi

if want 9; then
echo "9. koru-analyze margins --tf at degree 50 against roots of its crossing polynomials by numpy"
echo "   (CPU time minus --version, means of 10 runs; goal <= 2x)"
den=$(butterworth 50)
if mean_cpu margins50 10 "$analyze" margins --tf "2/($den)"; then
  ours=$(python3 -c "print(f'{max($cpu - $base, 0):.4f}')")
  ref=$($py - <<'PY' 2>/dev/null
import math, time
import numpy as np
n = 50
poles = [complex(-math.sin((2 * k + 1) * math.pi / (2 * n)), math.cos((2 * k + 1) * math.pi / (2 * n))) for k in range(n)]
d = np.real(np.poly(poles)); num = np.array([2.0])
def at_jw(p):  # p(jw) = re(w) + j im(w) as polynomials in w
    c = p[::-1] * np.array([1j ** k for k in range(len(p))])
    return np.real(c)[::-1], np.imag(c)[::-1]
runs, start = 0, time.process_time()
while time.process_time() - start < 0.5:
    dr, di = at_jw(d); nr, ni = at_jw(num)
    unit = np.polysub(np.polyadd(np.polymul(nr, nr), np.polymul(ni, ni)), np.polyadd(np.polymul(dr, dr), np.polymul(di, di)))
    axis = np.polysub(np.polymul(ni, dr), np.polymul(nr, di))
    np.roots(unit); np.roots(axis) if np.any(axis) else None
    runs += 1
print(f"{(time.process_time() - start) / runs:.5f}")
PY
)
  if [ -n "$ref" ]; then
    echo "   koru-analyze $ours s, numpy $ref s: $(verdict "$ours <= 2 * $ref" "margins --tf degree 50")"
  else
    fail "numpy is not installed: margins not compared"
  fi
fi

fi

if want 10; then
echo "10. Monte Carlo (koru-analyze tolerance --monte-carlo): CPU per sample and frequency from 20 to 100 nodes"
echo "    (goal: grows as n^1.2 or less); 100 000 samples of the 100-node ladder at 201 points (goal <= 5 s wall,"
echo "    peak memory <= 64 MB, the stated bound)"
declare -A per
for nodes in 20 100; do
  sections=$((nodes - 1))
  ladder "$sections" "$tmp/m$nodes.cir"
  common=(tolerance "m$nodes.cir" --node "n$sections" --normalize 1000 --hz --from 10 --to 100000 --points 201 --tol 'R=1%,C=5%')
  measure "mc0_$nodes" "$analyze" "${common[@]}" -o "m0_$nodes.csv" && c0=$cpu || continue
  measure "mc_$nodes" "$analyze" "${common[@]}" --monte-carlo 2000 --seed 1 -o "m_$nodes.csv" || continue
  per[$nodes]=$(python3 -c "print(f'{max($cpu - $c0, 1e-6) / (2000 * 201) * 1e9:.0f}')")
  echo "    $nodes nodes: ${per[$nodes]} ns CPU per sample and frequency"
done
if [ -n "${per[20]:-}" ] && [ -n "${per[100]:-}" ]; then
  exponent=$(python3 -c "import math; print(f'{math.log(${per[100]} / ${per[20]}) / math.log(5):.2f}')")
  echo "    grows as n^$exponent: $(verdict "$exponent <= 1.2" "Monte Carlo growth")"
fi
load10=$(load)
if measure mc100k "$analyze" tolerance m100.cir --node n99 --normalize 1000 --hz --from 10 --to 100000 --points 201 \
     --tol 'R=1%,C=5%' --monte-carlo 100000 --seed 1 -o m100k.csv; then
  echo "    100 000 samples: $wall s wall, $cpu s CPU, $mb MB (load average before and after: $load10 / $(load)):" \
       "$(verdict "$wall <= 5" "Monte Carlo 100 000 samples wall")  memory $(verdict "$mb <= 64" "Monte Carlo memory")"
fi

fi

if want 11; then
echo "11. 1000-node ladder analysed from the netlist in memory at 201 points (CPU time; goal < 1 s each)"
ladder 999 "$tmp/k1000.cir"
for command in response sensitivity "tolerance --tol R=1%,C=5%"; do
  # shellcheck disable=SC2086
  if measure big "$analyze" $command k1000.cir --node n999 --normalize 1000 --hz --from 10 --to 100000 --points 201 -o big.csv; then
    echo "    ${command%% *}: $cpu s: $(verdict "$cpu < 1" "1000 nodes ${command%% *}")"
  fi
done

fi

if want 12; then
echo "12. sensitivity CSV of a 1000-node ladder at 1001 points (goal: peak memory <= 64 MB)"
[ -f "$tmp/k1000.cir" ] || ladder 999 "$tmp/k1000.cir"
if measure sens1001 "$analyze" sensitivity k1000.cir --node n999 --normalize 1000 --hz --from 10 --to 100000 --points 1001 -o sens.csv; then
  echo "    $(wc -l <"$tmp/sens.csv") lines, $mb MB: $(verdict "$mb <= 64" "sensitivity CSV memory")"
fi
# As many lines (2 M) from a circuit of 200 nodes: the streamed writer alone,
# whatever the 1000-node circuit's analysis does.
ladder 200 "$tmp/k200.cir"
if measure sens5001 "$analyze" sensitivity k200.cir --node n200 --normalize 1000 --hz --from 10 --to 100000 --points 5001 -o sens.csv; then
  echo "    200 nodes x 5001 points: $(wc -l <"$tmp/sens.csv") lines, $mb MB: $(verdict "$mb <= 64" "sensitivity CSV memory, 200 nodes")"
fi
rm -f "$tmp/sens.csv"

fi

echo
if [ -s "$tmp/failed" ]; then
  echo "$(wc -l <"$tmp/failed") goal(s) failed or not measured:"
  sed 's/^/  /' "$tmp/failed"
  exit 1
fi
echo "every goal${GOALS:+ of rows $GOALS} met"
