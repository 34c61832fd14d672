"""A netlist whose N/D the import refuses is still read: its circuit answers
response, bode, sensitivity and tolerance as koru-analyze computes them (to
the last digit, and by their closed forms), and what needs N/D raises with
the import's reason."""
import math

import numpy as np
import pytest

from conftest import analyze_error, assert_same, run_analyze, same
from test_against_analyze import assert_notes

SECTIONS = 80
W = [100, 1732.0508075688776, 3e4]  # rad/s about the sections' corner 1E4


@pytest.fixture(scope="module")
def cascade(tmp_path_factory):
    """80 RC sections (10k, 10n), each buffered by a follower: H = (1 + s RC)^-80,
    whose coefficients (1E320) overflow double precision without --normalize."""
    lines = ["buffered RC cascade", "V1 b0 0 AC 1"]
    for k in range(1, SECTIONS + 1):
        lines += [f"R{k} b{k - 1} c{k} 10k", f"C{k} c{k} 0 10n", f"E{k} b{k} 0 c{k} 0 1"]
    path = tmp_path_factory.mktemp("cascade") / "cascade.cir"
    path.write_text("\n".join(lines + [".end"]) + "\n")
    return str(path)


@pytest.fixture(scope="module")
def circuit(koru, cascade):
    return koru.read_netlist(cascade, output=f"b{SECTIONS}")


def sweep(cascade):
    return [cascade, "--node", f"b{SECTIONS}", "--from", "100", "--to", "3e4", "--points", "3", "--format", "json"]


def test_the_import_refuses_its_function(koru, circuit, cascade):
    reason = analyze_error("roots", cascade, "--node", f"b{SECTIONS}")
    assert "beyond double precision" in reason
    assert isinstance(circuit, koru.Circuit)
    assert circuit.notes == [{"w": None, "reason": "no N/D: " + reason}]
    assert repr(circuit) == "<koru.Circuit 'buffered RC cascade': no N/D>"
    assert circuit.elements["R1"] == 1e4 and circuit.elements[f"C{SECTIONS}"] == 1e-8
    assert circuit.frequency_unit == "rad/s"


def test_response_is_the_circuits(circuit, cascade):
    j = run_analyze("response", *sweep(cascade))
    w = [p["w"] for p in j["points"]]
    r = circuit.bode(w)
    for field in ["magnitude", "db", "phase_deg", "phase_360_deg", "group_delay"]:
        assert_same(getattr(r, field), [p[field] for p in j["points"]], field)
    assert_notes(r.notes, j["notes"])
    # Each section's pole at -1/RC = -1E4: H(jw) = (1 + j w 1E-4)^-80.
    x = np.asarray(w) * 1e-4
    h = circuit.response(w)
    np.testing.assert_allclose(h, (1 + 1j * x) ** -SECTIONS, rtol=1e-11)
    np.testing.assert_allclose(r.group_delay, SECTIONS * 1e-4 / (1 + x * x), rtol=1e-11)


def test_sensitivity_is_the_circuits(circuit, cascade):
    j = run_analyze("sensitivity", *sweep(cascade))
    s = circuit.sensitivity(j["w"])
    names, S = s
    assert names == [e["name"] for e in j["elements"]] and len(names) == 3 * SECTIONS
    for row, e in zip(S, j["elements"]):
        assert_same(row, e["sensitivity"], e["name"])
    assert_notes(s.notes, j["notes"])
    # |H| = (1 + (w RC)^2)^-40: S(R_k) = S(C_k) = -(w RC)^2 / (1 + (w RC)^2),
    # and every follower's gain multiplies H (S = 1).
    x2 = (np.asarray(j["w"]) * 1e-4) ** 2
    for name, row in zip(names, S):
        expected = np.ones_like(x2) if name[0] not in "RC" else -x2 / (1 + x2)
        np.testing.assert_allclose(row, expected, rtol=1e-12, atol=1e-13, err_msg=name)


def test_tolerance_has_no_pole_bands(circuit, cascade):
    j = run_analyze("tolerance", *sweep(cascade), "--tol", "R=1%,C=5%", "--monte-carlo", "50", "--seed", "3")
    w = [p["w"] for p in j["points"]]
    t = circuit.tolerance({"R": 0.01, "C": 0.05}, w, monte_carlo=50, seed=3)
    for field in j["points"][0]:
        assert_same(getattr(t, field), [p[field] for p in j["points"]], field)
    assert t.poles == [] and j["poles"] == []
    assert t.monte_carlo == j["monte_carlo"]
    assert_notes(t.notes, j["notes"])
    assert t.notes[-1]["reason"].startswith("no pole bands: ")
    x2 = (np.asarray(w) * 1e-4) ** 2
    np.testing.assert_allclose(t.db, 20 * np.log10((1 + x2) ** (-SECTIONS / 2)), rtol=1e-9)


@pytest.mark.parametrize("what,call", [
    ("numerator", lambda c: c.numerator), ("denominator", lambda c: c.denominator),
    ("zeros", lambda c: c.zeros), ("poles", lambda c: c.poles), ("gain", lambda c: c.gain),
    ("margins", lambda c: c.margins()), ("criterion", lambda c: c.criterion()),
    ("complement", lambda c: c.complement("low")), ("roots", lambda c: c.roots()),
    ("write_folder", lambda c: c.write_folder("never_written")),
])
def test_what_needs_the_function_raises_the_imports_reason(koru, circuit, cascade, what, call, tmp_path,
                                                             monkeypatch):
    monkeypatch.chdir(tmp_path)
    reason = analyze_error("roots", cascade, "--node", f"b{SECTIONS}")
    with pytest.raises(koru.InputError) as raised:
        call(circuit)
    assert str(raised.value).startswith(f"{what} needs N(s)/D(s), which the import did not find: {reason} (")
    assert not (tmp_path / "never_written").exists()


def test_the_same_cascade_normalized_keeps_its_function(koru, cascade):
    # At --normalize 1591.549431 Hz (wo = 1E4 rad/s) H = 1/(1 + s)^80: N/D is
    # found, D's coefficients the binomial ones.
    c = koru.read_netlist(cascade, output=f"b{SECTIONS}", normalize=1591.549431)
    assert c.notes == [] and "no N/D" not in repr(c)
    d = c.denominator / c.numerator[-1]
    np.testing.assert_allclose(d, [float(math.comb(SECTIONS, k)) for k in range(SECTIONS + 1)], rtol=1e-6)
