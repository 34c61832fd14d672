"""The GIL is released while KORU computes: another Python thread runs on
during the whole call (the time two calls take together is in bench/)."""
import threading
import time

import numpy as np


def longest_pause_during(call):
    """The longest pause of a Python loop on this thread while `call` runs on another, and the call's time."""
    started, done = threading.Event(), threading.Event()
    spent = []

    def worker():
        started.set()
        t0 = time.perf_counter()
        call()
        spent.append(time.perf_counter() - t0)
        done.set()

    thread = threading.Thread(target=worker)
    thread.start()
    started.wait()
    longest, last = 0.0, time.perf_counter()
    while not done.is_set():
        now = time.perf_counter()
        longest, last = max(longest, now - last), now
    thread.join()
    return longest, spent[0]


def test_response_releases_the_gil(koru):
    from conftest import example
    # A netlist's response is its circuit solved at every point: long enough
    # a call to see the loop run on beside it.
    t = koru.read_netlist(example("rc_ladder/rc_ladder.cir"), output="out", normalize=1000)
    w = np.linspace(0.0, 100.0, 250_000)
    pause, spent = longest_pause_during(lambda: t.bode(w))
    # Held, the loop would stop for the whole computation; released, only
    # for the conversions before and after it.
    assert spent > 0.05
    assert pause < 0.5 * spent, (pause, spent)


def test_sensitivity_releases_the_gil(koru):
    from conftest import example
    c = koru.read_folder(example("butterworth4"))
    w = np.logspace(-2, 2, 400_000)
    pause, spent = longest_pause_during(lambda: c.sensitivity(w))
    assert pause < 0.5 * spent, (pause, spent)
