#!/usr/bin/python3
"""Times what numpy needs for tolscan's sweep: 200 inversions of a complex
single-precision n x n matrix (the same ladder matrix G + sC as
bench_sensitivity_bench, at the same 200 frequencies), and prints seconds
per sweep for n = 40 and 100, one line each: "n seconds"."""
import sys
import time

import numpy as np


def ladder(n):
    nodes = n - 1
    g = np.zeros((n, n), dtype=np.float32)
    c = np.zeros((n, n), dtype=np.float32)
    g[0, n - 1] = g[n - 1, 0] = 1
    for k in range(1, nodes):
        a, b = k - 1, k
        r = 1.0 / (1.0 + 0.1 * (k % 7))
        for (i, j, v) in ((a, a, r), (b, b, r), (a, b, -r), (b, a, -r)):
            g[i, j] += v
        c[b, b] += 0.5 + 0.05 * (k % 5)
    return g, c


def main():
    sizes = [int(a) for a in sys.argv[1:]] or [40, 100]
    w = 0.01 * (1e4 ** (np.arange(200) / 199))
    for n in sizes:
        g, c = ladder(n)
        ys = [(g + 1j * wk * c).astype(np.complex64) for wk in w]
        best = float("inf")
        for _ in range(5):
            t = time.perf_counter()
            for y in ys:
                np.linalg.inv(y)
            best = min(best, time.perf_counter() - t)
        print(n, best)


main()
