#!/usr/bin/env python3
"""koru-analyze noise against ngspice's .noise, whole process against whole
process.

An RC ladder of 200 nodes (bench_ladder_folder: R = 1 kohm, C = 10 nF per
section, the output at the last section), the output noise density and
every resistor's contribution at 201 logarithmic points from 10 Hz to
100 kHz:

  koru-analyze noise DIR --hz --from 10 --to 100000 --points 201
  ngspice -b with ".noise v(out) V1 dec 50 10 100k 1" (every generator's
  total written)

Each is run --runs times; the median wall time counts. The output density
at every point and the total are compared (the folder holds the capacitors
in single precision: within 1E-6 relative). Exit status 1 when a value
differs by more, or koru-analyze is not --min-ratio times faster.

  bench/noise_vs_ngspice.py [--build build] [--runs 9] [--min-ratio 20]
"""
import argparse
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile

from analyze_vs_ngspice import deck, timed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--min-ratio", type=float, default=20)
    parser.add_argument("--nodes", type=int, default=200)
    args = parser.parse_args()
    if not shutil.which("ngspice"):
        sys.exit("ngspice is not installed (scripts/setup.sh installs it)")
    build = os.path.abspath(args.build)
    nodes = args.nodes
    with tempfile.TemporaryDirectory(prefix=f"koru-noise-{nodes}-") as folder:
        subprocess.run([os.path.join(build, "bench", "bench_ladder_folder"), str(nodes), folder], check=True)
        with open(os.path.join(folder, "ladder.cir")) as f:
            netlist = f.read()
        out = f"v(n{nodes - 2})"
        with open(os.path.join(folder, "noise.cir"), "w") as f:
            f.write(deck(netlist, ["set numdgt=15", f"noise {out} V1 dec 50 10 100k 1", "setplot noise1",
                                   "wrdata spectrum.out onoise_spectrum", "setplot noise2", "print onoise_total"]))
        koru = [os.path.join(build, "koru-analyze"), "noise", folder, "--hz", "--from", "10", "--to", "100000",
                "--points", "201", "--output", os.path.join(folder, "noise.csv")]
        ngspice = ["ngspice", "-b", "noise.cir"]
        koru_time, koru_best = timed(koru, folder, args.runs)
        ngspice_time, ngspice_best = timed(ngspice, folder, args.runs)
        log = subprocess.run(ngspice, cwd=folder, capture_output=True, text=True).stdout
        spectrum = [list(map(float, line.split())) for line in open(os.path.join(folder, "spectrum.out")) if line.strip()]
        total_ng = float(re.search(r"onoise_total = (\S+)", log).group(1))
        points, total = [], None
        with open(os.path.join(folder, "noise.csv"), newline="") as f:
            reader = csv.reader(f)
            next(reader)
            for row in reader:
                if row[0] == "point":
                    points.append((float(row[1]), float(row[3])))
                elif row[0] == "total":
                    total = float(row[3])
    worst = 0.0
    for (f_ours, n_ours), (f_ng, n_ng) in zip(points, spectrum):
        if abs(f_ours / f_ng - 1) > 1e-9:
            sys.exit(f"frequencies differ: {f_ours} and {f_ng}")
        worst = max(worst, abs(n_ours / n_ng - 1))
    worst_total = abs(total / total_ng - 1)
    ratio = ngspice_time / koru_time
    print(f"RC ladder of {nodes} nodes, {nodes - 2} resistors, 201 points: koru-analyze {koru_time * 1000:.1f} ms "
          f"(best {koru_best * 1000:.1f}), ngspice {ngspice_time * 1000:.1f} ms (best {ngspice_best * 1000:.1f}): "
          f"ratio {ratio:.2f} (goal {args.min_ratio:g}); largest relative difference of the density "
          f"{worst:.2e}, of the total {worst_total:.2e}")
    return 1 if ratio < args.min_ratio or worst > 1e-6 or worst_total > 1e-6 or len(points) != len(spectrum) else 0


if __name__ == "__main__":
    sys.exit(main())
