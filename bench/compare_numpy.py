#!/usr/bin/python3
"""Times what numpy needs for tolscan's sweep, point by point as tolscan does it:
Y = G + sC formed in complex single precision, inverted, and the node voltages and
the adjoint solution taken from the inverse (the ladder of bench_sensitivity_bench,
the same 200 frequencies). Prints seconds per sweep for each n: "n seconds".
"""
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
        b = np.zeros(n, dtype=np.complex64)
        b[n - 1] = 1
        e = np.zeros(n, dtype=np.complex64)
        e[nodes - 1 if (nodes := n - 1) > 0 else 0] = 1
        g64, c64 = g.astype(np.complex64), c.astype(np.complex64)
        best = float("inf")
        for _ in range(5):
            t = time.perf_counter()
            for wk in w:
                z = np.linalg.inv(g64 + np.complex64(1j * wk) * c64)
                v = z @ b
                adj = z.T @ e
            best = min(best, time.perf_counter() - t)
        print(n, best)


main()
