"""The module under test and koru-analyze beside it.

KORU_ANALYZE names the koru-analyze of the same build and KORU_EXAMPLES the
example folders (set by the ctest entry); PYTHONPATH holds build/python.
"""
import json
import math
import os
import subprocess

import pytest

EXAMPLES = os.environ.get("KORU_EXAMPLES", os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
ANALYZE = os.environ.get("KORU_ANALYZE", os.path.join(os.path.dirname(__file__), "..", "..", "build", "koru-analyze"))

# The example folders with a circuit, and the netlists with their output
# node (each imported with --normalize 1000, as its README imports it).
CIRCUIT_FOLDERS = ["sallen_key", "butterworth4", "mfb_bandpass", "rc_ladder", "rlc_bandpass", "tow_thomas"]
NETLISTS = [("sallen_key_import/sallen_key.cir", "out"), ("tow_thomas/tow_thomas.cir", "lp"),
            ("rlc_bandpass/rlc_bandpass.cir", "out")]


def example(name):
    return os.path.join(EXAMPLES, name)


def run_analyze(*arguments, check=True):
    """koru-analyze with the arguments: its parsed JSON (or the process when check is False)."""
    p = subprocess.run([ANALYZE, *arguments], capture_output=True, text=True)
    if not check:
        return p
    assert p.returncode == 0, p.stderr
    return json.loads(p.stdout)


def analyze_error(*arguments):
    """koru-analyze's one-line message for an input it cannot read, without its program name."""
    p = run_analyze(*arguments, check=False)
    assert p.returncode == 1, (p.returncode, p.stderr)
    prefix = "koru-analyze: "
    assert p.stderr.startswith(prefix)
    return p.stderr[len(prefix):].rstrip("\n")


def same(value, expected):
    """One value against its JSON: equal to the last digit; null is None or NaN."""
    if expected is None:
        return value is None or (isinstance(value, float) and math.isnan(value))
    if isinstance(expected, bool) or isinstance(expected, str):
        return value == expected
    return value is not None and float(value) == float(expected)


def assert_same(values, expected, what=""):
    values = list(values)
    assert len(values) == len(expected), what
    for k, (v, e) in enumerate(zip(values, expected)):
        assert same(v, e), f"{what}[{k}]: {v!r} != {e!r}"


@pytest.fixture(scope="session")
def koru():
    import koru as module
    return module
