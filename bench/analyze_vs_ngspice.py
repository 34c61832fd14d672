#!/usr/bin/env python3
"""koru-analyze sensitivity against ngspice's .sens ac, whole process
against whole process.

For RC ladders of 40 and 100 nodes (R = 1 kohm, C = 10 nF per section, the
output at the last section), the sensitivity of |H(jw)| to every element at
201 logarithmic points from 10 Hz to 100 kHz:

  koru-analyze sensitivity DIR --hz --from 10 --to 100000 --points 201
  ngspice -b with "sens v(out) ac dec 50 10 100k" (its raw file written)

Each is run --runs times; the median wall time of the whole process counts.
ngspice's derivatives dV/dx are normalized as Re(x dV/dx / V), V from an
.ac run of the same points (not timed), and compared with koru-analyze's
values where |S| >= 1E-2. Exit status 1 when koru-analyze is not at least
--min-ratio times faster or a value differs by more than 1E-3 relative.

  bench/analyze_vs_ngspice.py [--build build] [--runs 7] [--min-ratio 20]
"""
import argparse
import csv
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def timed(command, cwd, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times), min(times)


def read_ascii_raw(path):
    """Variable names and, per point, a list of complex values."""
    names, points = [], []
    with open(path) as f:
        lines = f.read().splitlines()
    i = 0
    count = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("No. Variables:"):
            count = int(line.split(":")[1])
        if line.startswith("Variables:"):
            for k in range(count):
                names.append(lines[i + 1 + k].split()[1])
            i += count
        if line.startswith("Values:"):
            i += 1
            while i < len(lines):
                if not lines[i].strip():  # a blank line between points
                    i += 1
                    continue
                values = []
                first = lines[i].split()
                values.append(first[1])
                for k in range(1, count):
                    values.append(lines[i + k].strip())
                points.append([complex(*map(float, v.split(","))) for v in values])
                i += count
            break
        i += 1
    return names, points


def deck(netlist, body):
    lines = [l for l in netlist.splitlines() if l.strip().lower() != ".end"]
    return "\n".join(lines + [".control", "set filetype=ascii"] + body + ["quit", ".endc", ".end", ""])


def values_of(netlist):
    """Element name (upper case) -> value in SI units, from the netlist."""
    scale = {"k": 1e3, "n": 1e-9, "u": 1e-6, "p": 1e-12, "m": 1e-3}
    out = {}
    for line in netlist.splitlines()[1:]:
        parts = line.split()
        if len(parts) == 4 and parts[0][0] in "RC":
            v = parts[3]
            out[parts[0].upper()] = float(v[:-1]) * scale[v[-1]] if v[-1] in scale else float(v)
    return out


def run_case(nodes, args, folder):
    build = os.path.abspath(args.build)
    subprocess.run([os.path.join(build, "bench", "bench_ladder_folder"), str(nodes), folder], check=True)
    with open(os.path.join(folder, "ladder.cir")) as f:
        netlist = f.read()
    out = f"v(n{nodes - 2})"
    with open(os.path.join(folder, "sens.cir"), "w") as f:
        f.write(deck(netlist, [f"sens {out} ac dec 50 10 100k", "write sens.raw"]))
    with open(os.path.join(folder, "ac.cir"), "w") as f:
        f.write(deck(netlist, ["ac dec 50 10 100k", f"write ac.raw {out}"]))
    koru = [os.path.join(build, "koru-analyze"), "sensitivity", folder, "--hz", "--from", "10", "--to", "100000",
            "--points", "201", "--output", os.path.join(folder, "sens.csv")]
    ngspice = ["ngspice", "-b", "sens.cir"]
    koru_time, koru_best = timed(koru, folder, args.runs)
    ngspice_time, ngspice_best = timed(ngspice, folder, args.runs)
    subprocess.run(["ngspice", "-b", "ac.cir"], cwd=folder, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)

    names, sens = read_ascii_raw(os.path.join(folder, "sens.raw"))
    _, ac = read_ascii_raw(os.path.join(folder, "ac.raw"))
    values = values_of(netlist)
    ours = {}
    with open(os.path.join(folder, "sens.csv"), newline="") as f:
        reader = csv.reader(f)
        header = next(reader)
        for row in reader:
            ours.setdefault(row[0], []).append((float(row[1]), float(row[2]) if row[2] else None))
    compared = worst = 0
    worst_at = ""
    for k, name in enumerate(names):
        element = name[2:-1].upper() if name.startswith("v(") else ""
        if element not in values or element not in ours:
            continue
        x = values[element]
        for p in range(len(sens)):
            f_ng = sens[p][0].real
            f_ours, s_ours = ours[element][p]
            if abs(f_ng / f_ours - 1) > 1e-9:
                sys.exit(f"frequency {p} differs: ngspice {f_ng}, koru-analyze {f_ours}")
            s_ng = (x * sens[p][k] / ac[p][1]).real
            if abs(s_ng) < 1e-2:
                continue
            compared += 1
            diff = abs(s_ours - s_ng) / abs(s_ng)
            if diff > worst:
                worst, worst_at = diff, f"{element} at {f_ng:g} Hz ({s_ours:.9g} vs {s_ng:.9g})"
    elements = len(ours)
    return {
        "nodes": nodes, "elements": elements, "koru": koru_time, "koru_best": koru_best,
        "ngspice": ngspice_time, "ngspice_best": ngspice_best, "ratio": ngspice_time / koru_time,
        "compared": compared, "worst": worst, "worst_at": worst_at,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--min-ratio", type=float, default=20)
    args = parser.parse_args()
    if not shutil.which("ngspice"):
        sys.exit("ngspice is not installed (scripts/setup.sh installs it)")
    failed = False
    for nodes in (40, 100):
        with tempfile.TemporaryDirectory(prefix=f"koru-bench-{nodes}-") as folder:
            r = run_case(nodes, args, folder)
        print(f"RC ladder of {r['nodes']} nodes, {r['elements']} elements, 201 points: "
              f"koru-analyze {r['koru'] * 1000:.1f} ms (best {r['koru_best'] * 1000:.1f}), "
              f"ngspice {r['ngspice'] * 1000:.0f} ms (best {r['ngspice_best'] * 1000:.0f}): "
              f"{r['ratio']:.0f}x faster; {r['compared']} values with |S| >= 1E-2 compared, "
              f"largest relative difference {r['worst']:.2e} ({r['worst_at']})")
        if r["ratio"] < args.min_ratio or r["worst"] > 1e-3 or r["compared"] == 0:
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
