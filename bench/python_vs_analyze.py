#!/usr/bin/env python3
"""The module's calls from Python against the same computations inside
koru-analyze (bench_analyze_computation_bench), on an RC ladder of 100 nodes
(bench_ladder_folder; the netlist normalized to 1 kHz):

  response     H(jw) at 10 000 logarithmic points, c.response(w)
  sensitivity  every element at 201 points, c.sensitivity(w)

Each Python call is timed --runs times and its median counts, against the
median Google Benchmark gives for the C++ call. The response is one
thread's work: its CPU time counts, which a loaded machine does not blur;
the sensitivity spreads over the cores: its real time counts (run it on a
quiet machine). Goal: at most 1.2 times koru-analyze's own. Then the GIL: two threads each computing the response
at once, against one alone (goal: at most 1.3 times, on two cores or more).
Exit status 1 when a goal is missed.

  bench/python_vs_analyze.py [--build build] [--runs 9]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def median_time(call, runs, clock=time.perf_counter):
    times = []
    for _ in range(runs):
        start = clock()
        call()
        times.append(clock() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    sys.path.insert(0, os.path.join(build, "python"))
    import numpy as np
    import koru

    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([os.path.join(build, "bench", "bench_ladder_folder"), "100", tmp], check=True,
                       stdout=subprocess.DEVNULL)
        netlist = os.path.join(tmp, "ladder.cir")
        env = dict(os.environ, KORU_BENCH_NETLIST=netlist, KORU_BENCH_NODE="n98")
        out = subprocess.run([os.path.join(build, "bench", "bench_analyze_computation_bench"),
                              "--benchmark_format=json", "--benchmark_repetitions=5",
                              "--benchmark_report_aggregates_only=true"],
                             env=env, check=True, capture_output=True, text=True).stdout
        medians = [b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"]
        native = {b["run_name"].split("/")[0]: b["cpu_time" if b["run_name"].startswith("Response") else "real_time"] / 1000
                  for b in medians}
        c = koru.read_netlist(netlist, output="n98", normalize=1000)
        w10k = 10.0 ** (-2 + 4 * np.arange(10000) / 9999)
        w201 = 10.0 ** (-2 + 4 * np.arange(201) / 200)
        python = {"Response": median_time(lambda: c.response(w10k), args.runs, time.process_time),
                  "Sensitivity": median_time(lambda: c.sensitivity(w201), args.runs)}
        for name, what in [("Response", "response at 10 000 points (CPU time)"),
                           ("Sensitivity", "sensitivity of every element at 201 points (real time)")]:
            ratio = python[name] / native[name]
            verdict = "PASS" if ratio <= 1.2 else "FAIL"
            ok &= ratio <= 1.2
            print(f"{what}: Python {python[name] * 1e3:.2f} ms, koru-analyze {native[name] * 1e3:.2f} ms, "
                  f"ratio {ratio:.3f} (goal <= 1.2) {verdict}")

        one = median_time(lambda: c.response(w10k), args.runs)

        def two():
            threads = [threading.Thread(target=c.response, args=(w10k,)) for _ in range(2)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()

        both = median_time(two, args.runs)
        ratio = both / one
        if (os.cpu_count() or 1) >= 2:
            verdict = "PASS" if ratio <= 1.3 else "FAIL"
            ok &= ratio <= 1.3
        else:
            verdict = "(one core: not judged)"
        print(f"two threads computing the response at once: {both * 1e3:.2f} ms, one alone {one * 1e3:.2f} ms, "
              f"ratio {ratio:.3f} (goal <= 1.3) {verdict}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
