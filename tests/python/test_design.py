"""koru.design: koru-design's options, its report, the circuit it realizes."""
import json
import os
import subprocess

import numpy as np
import pytest

from conftest import ANALYZE

DESIGN = os.path.join(os.path.dirname(ANALYZE), "koru-design")


def design_json(*arguments):
    p = subprocess.run([DESIGN, *arguments, "--format", "json"], capture_output=True, text=True)
    assert p.returncode == 0, p.stderr
    return json.loads(p.stdout)


@pytest.fixture
def koru_design(koru):
    if not hasattr(koru, "design"):
        pytest.skip("built without koru-design")
    return koru


def test_report_is_koru_designs(koru_design):
    koru = koru_design
    d = koru.design("lowpass", family="chebyshev", order=4, pass_hz=1000, realize="sallen-key",
                    tol={"R": 0.01, "C": 0.05}, monte_carlo=200, seed=3)
    j = design_json("lowpass", "--family", "chebyshev", "--order", "4", "--pass", "1000", "--realize",
                    "sallen-key", "--tol", "R=0.01,C=0.05", "--monte-carlo", "200", "--seed", "3")
    assert d.report == j
    assert isinstance(d.function, koru.Circuit)
    assert d.netlist.startswith("chebyshev lowpass, order 4") and d.netlist.rstrip().endswith(".end")
    names, S = d.function.sensitivity([0.5, 1.0])
    assert sorted(names) == sorted(p["name"] for p in j["realization"]["components"] if p["name"][0] in "RC")


def test_band_edges_as_a_pair_and_the_function_alone(koru_design):
    koru = koru_design
    d = koru.design("bandpass", order=2, pass_hz=(900, 1100))
    j = design_json("bandpass", "--order", "2", "--pass", "900,1100")
    assert d.report == j
    assert type(d.function) is koru.Function and d.netlist == ""
    np.testing.assert_allclose(np.abs(d.function.response([1.0])), 1, rtol=1e-6)


def test_refused_options(koru_design):
    koru = koru_design
    with pytest.raises(ValueError, match="--family is butterworth"):
        koru.design("lowpass", family="cheb", order=4, pass_hz=1000)
    with pytest.raises(TypeError, match="no option dir"):
        koru.design("lowpass", order=4, pass_hz=1000, dir="x")
    with pytest.raises(ValueError):
        koru.design("lowpass", pass_hz=1000, stop_hz=1001, attenuation=200, ripple=0.001)


def test_write_folder(koru_design, tmp_path):
    d = koru_design.design("lowpass", order=3, pass_hz=1000, realize="sallen-key")
    d.write_folder(tmp_path)
    assert {"design.cir", "opamp.lib", "DATAFILE.DAT", "MATRIX.DAT"} <= {p.name for p in tmp_path.iterdir()}
    again = koru_design.read_folder(tmp_path)
    np.testing.assert_allclose(again.response([0.3, 1.0]), d.function.response([0.3, 1.0]), rtol=1e-6)
