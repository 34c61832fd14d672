"""A value that does not exist is None in a scalar and NaN in an array,
the reason in `notes`; never a silent 0."""
import math

import numpy as np

from conftest import example, run_analyze


def test_response_at_a_pole_and_a_zero_on_the_axis(koru):
    t = koru.tf("(s^2+4)/(s^2+1)")
    r = t.bode([0.5, 1.0, 2.0])
    assert np.isnan(r.magnitude[1]) and np.isnan(r.db[1]) and np.isnan(r.phase_deg[1])
    assert r.magnitude[2] == 0 and np.isnan(r.db[2]) and np.isnan(r.group_delay[2])
    assert not np.isnan(r.db[0])
    assert [n["w"] for n in r.notes] == [1.0, 2.0]
    assert "pole on the frequency axis" in r.notes[0]["reason"]
    assert "|H| = 0" in r.notes[1]["reason"]
    h = t.response([1.0, 2.0])
    assert np.isnan(h[0].real) and np.isnan(h[0].imag) and h[1] == 0


def test_margins_without_crossings(koru):
    m = koru.tf("1/s").margins()
    assert m.gain_margin is None and m.value_at_zero is None
    reasons = [n["reason"] for n in m.notes]
    assert "no crossing of the negative real axis: no gain margin" in reasons
    assert "P(0) is infinite" in reasons
    m = koru.tf("0.5/(s+1)").margins()
    assert m.phase_margin is None and m.gain_margin is None
    assert any("no phase margin" in n["reason"] for n in m.notes)


def test_criterion_unbounded_ends(koru):
    c = koru.tf("1/(s+1)").criterion()
    assert c[0].inv_k_from is None and c[len(c) - 1].inv_k_to is None
    assert "from +infinity" in c[0].note
    assert c.notes[0]["reason"].startswith("interval 1: from +infinity")


def test_roots_on_the_axis_and_at_the_origin(koru):
    roots = koru.tf("s*(s^2+1)/((s+1)*(s^2+s+1))").roots()
    origin = [r for r in roots if r.kind == "zero" and r.value == 0][0]
    assert origin.q is None and origin.wo == 0 and origin.note
    axis = [r for r in roots if r.kind == "zero" and r.value.imag > 0.5][0]
    assert axis.q is None and math.isclose(axis.wo, 1) and axis.note
    assert roots[0].sensitivities == {}


def test_sensitivity_where_h_is_zero(koru, tmp_path):
    # A notch: |H| = 0 at w = 1, where no relative sensitivity exists.
    netlist = tmp_path / "notch.cir"
    netlist.write_text("Series LC notch\nV1 in 0 AC 1\nR1 in out 1\nL1 out m 1\nC1 m 0 1\n.end\n")
    c = koru.read_netlist(netlist, output="out")
    j = run_analyze("sensitivity", str(netlist), "--node", "out", "--from", "1", "--to", "1", "--points", "1",
                    "--format", "json")
    s = c.sensitivity([0.5, 1.0])
    assert np.isnan(s.sensitivity[:, 1]).all() and not np.isnan(s.sensitivity[:, 0]).any()
    assert s.notes == [{"w": 1.0, "reason": j["notes"][0]["reason"]}]


def test_function_without_circuit_is_no_circuit(koru):
    f = koru.read_folder(example("."))
    assert type(f).__name__ in ("Circuit", "Function")
    t = koru.tf("1/(s+1)")
    assert type(t) is koru.Function and not isinstance(t, koru.Circuit)
    assert isinstance(koru.read_folder(example("sallen_key")), koru.Circuit)
