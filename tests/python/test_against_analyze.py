"""Every call of the module against koru-analyze's JSON on the examples:
the same numbers to the last digit, the same notes."""
import math

import numpy as np
import pytest

from conftest import CIRCUIT_FOLDERS, NETLISTS, assert_same, example, run_analyze, same

INPUTS = [("folder", f) for f in CIRCUIT_FOLDERS] + [("netlist", n) for n in NETLISTS]


def read(koru, kind, what):
    """The module's object and koru-analyze's arguments for the same input."""
    if kind == "folder":
        return koru.read_folder(example(what)), [example(what)]
    path, node = what
    c = koru.read_netlist(example(path), output=node, normalize=1000)
    return c, [example(path), "--node", node, "--normalize", "1000"]


def assert_notes(notes, expected):
    assert len(notes) == len(expected)
    for n, e in zip(notes, expected):
        assert n["reason"] == e["reason"]
        assert same(n["w"], e["w"])


@pytest.mark.parametrize("kind,what", INPUTS)
def test_response(koru, kind, what):
    c, args = read(koru, kind, what)
    j = run_analyze("response", *args, "--format", "json")
    w = [p["w"] for p in j["points"]]
    r = c.bode(w)
    for field in ["magnitude", "db", "phase_deg", "phase_360_deg", "group_delay"]:
        assert_same(getattr(r, field), [p[field] for p in j["points"]], field)
    assert_same(r.w, w)
    assert r.frequency_unit == j["frequency_unit"] and r.delay_unit == j["delay_unit"]
    assert_notes(r.notes, j["notes"])
    h = c.response(w)
    assert h.dtype == np.complex128 and h.shape == (len(w),)
    np.testing.assert_array_equal(h, r.value)
    np.testing.assert_allclose(np.abs(h), r.magnitude, rtol=1e-15)


@pytest.mark.parametrize("kind,what", INPUTS)
def test_sensitivity(koru, kind, what):
    c, args = read(koru, kind, what)
    j = run_analyze("sensitivity", *args, "--format", "json")
    s = c.sensitivity(j["w"])
    names, S = s
    assert names == [e["name"] for e in j["elements"]]
    assert S.shape == (len(names), len(j["w"]))
    for row, e in zip(S, j["elements"]):
        assert_same(row, e["sensitivity"], e["name"])
    assert_same(s.peak, [e["peak"] for e in j["elements"]])
    assert_same(s.value, [e["value"] for e in j["elements"]])
    assert_notes(s.notes, j["notes"])


def test_sensitivity_of_one_element_and_in_hertz(koru):
    c = koru.read_folder(example("butterworth4"))
    j = run_analyze("sensitivity", example("butterworth4"), "--element", "c12", "--hz", "--from", "100",
                    "--to", "5000", "--points", "7", "--format", "json")
    names, S = c.sensitivity(j["w"], hz=True, element="c12")
    assert names == ["C12"] and j["frequency_unit"] == "Hz"
    # Hertz go back to the file's unit by one division: a rounding apart.
    np.testing.assert_allclose(S[0], j["elements"][0]["sensitivity"], rtol=1e-12)


@pytest.mark.parametrize("kind,what", INPUTS + [("typed", "2/(s*(s+1)*(s+2))")])
def test_roots(koru, kind, what):
    if kind == "typed":
        c, args = koru.tf(what), ["--tf", what]
    else:
        c, args = read(koru, kind, what)
    j = run_analyze("roots", *args, "--format", "json")
    roots = c.roots()
    assert len(roots) == len(j["roots"])
    for r, e in zip(roots, j["roots"]):
        assert (r.kind, r.index) == (e["kind"], e["index"])
        assert same(r.value.real, e["re"]) and same(r.value.imag, e["im"])
        assert same(r.q, e["q"]) and same(r.wo, e["wo"])
        assert sorted(r.sensitivities) == sorted(e["sensitivities"])
        for name, s in e["sensitivities"].items():
            sq, swo = r.sensitivities[name]
            assert same(sq, s["q"]) and same(swo, s["wo"]), name
            d = r.derivatives[name]
            assert (d is None and s["dp_re"] is None) or (same(d.real, s["dp_re"]) and same(d.imag, s["dp_im"]))
    # koru-analyze's notes are the rows' notes, each named after its root.
    notes = [n["reason"] for n in j["notes"] if n["reason"].startswith(("zero ", "pole "))]
    assert notes == [f"{r.kind} {r.index}: {r.note}" for r in roots if r.note]
    # Without a circuit, the reason is the function's own note.
    others = [n for n in j["notes"] if not n["reason"].startswith(("zero ", "pole "))]
    assert others == c.notes


LOOPS = ["2/(s*(s+1)*(s+2))", "(s^2+9)/(s^3+2*s^2+2*s+1)", "100*(s+1)^2/((s+0.1)^3*(s+10))", "1/(s^2+1)",
         "(s-1)/(s+2)", "5*(s+3)/(s^2-s+4)"]


def loop_inputs(koru):
    yield koru.tf(LOOPS[0]), ["--tf", LOOPS[0]]
    for expression in LOOPS[1:]:
        yield koru.tf(expression), ["--tf", expression]
    for folder in CIRCUIT_FOLDERS:
        yield koru.read_folder(example(folder)), [example(folder)]


def test_margins(koru):
    for t, args in loop_inputs(koru):
        j = run_analyze("margins", *args, "--format", "json")
        m = t.margins()
        for field in ["unit_circle_crossings", "real_axis_crossings", "gain_margins", "phase_margins"]:
            got, want = getattr(m, field), j[field]
            assert len(got) == len(want), (args, field)
            for g, w in zip(got, want):
                assert sorted(g) == sorted(w)
                for key in w:
                    assert same(g[key], w[key]), (args, field, key)
        for field in ["gain_margin", "phase_margin", "vector_margin"]:
            got, want = getattr(m, field), j[field]
            if want is None:
                assert got is None
            else:
                assert sorted(got) == sorted(want) and all(same(got[k], want[k]) for k in want), (args, field)
        for field in ["value_at_zero", "value_at_infinity", "closed_loop_stable", "closed_loop_rhp_poles"]:
            assert same(getattr(m, field), j[field]), (args, field)
        assert_notes(m.notes, j["notes"])


def test_criterion(koru):
    for t, args in loop_inputs(koru):
        j = run_analyze("criterion", *args, "--format", "json")
        c = t.criterion()
        assert c.open_loop_rhp_poles == j["open_loop_rhp_poles"]
        assert len(c) == len(j["intervals"]) and list(c) == c.intervals
        for i, e in zip(c, j["intervals"]):
            for key in e:
                assert same(getattr(i, key), e[key]), (args, key)
        assert_notes(c.notes, j["notes"])


@pytest.mark.parametrize("what,kind", [("sallen_key", "low"), ("butterworth4", "low"), ("rc_ladder", "low"),
                                       ("mfb_bandpass", "high"), ("typed:s^2/(s^2+1.4*s+1)", "high")])
def test_complement(koru, what, kind):
    if what.startswith("typed:"):
        f, args = koru.tf(what[6:]), ["--tf", what[6:]]
    else:
        f, args = koru.read_folder(example(what)), [example(what)]
    j = run_analyze("complement", *args, "--type", kind, "--format", "json")
    hc = f.complement(kind)
    assert_same(hc.numerator, j["numerator_ascending"][::-1])
    np.testing.assert_array_equal(hc.denominator, f.denominator)
    assert_same(hc.zeros.real, [z["re"] for z in j["zeros"]])
    assert_same(hc.zeros.imag, [z["im"] for z in j["zeros"]])
    np.testing.assert_array_equal(hc.poles, f.poles)
    assert hc.frequency_unit == f.frequency_unit
    assert_notes(hc.notes[:-1], j["notes"])
    assert hc.notes[-1]["reason"] == "a complement has no circuit, so no element sensitivities"
    # The power complement: |Hc|^2 + |H|^2 = 1.
    w = np.logspace(-2, 2, 41)
    if j["power_check"]["passed"]:
        np.testing.assert_allclose(np.abs(hc.response(w)) ** 2 + np.abs(f.response(w)) ** 2, 1, atol=1e-6)


@pytest.mark.parametrize("folder", ["butterworth4", "sallen_key", "tow_thomas"])
@pytest.mark.parametrize("distribution", ["uniform", "normal"])
def test_tolerance(koru, folder, distribution):
    c = koru.read_folder(example(folder))
    j = run_analyze("tolerance", example(folder), "--tol", "R=1%,C=5%,R2=0.1%", "--monte-carlo", "300",
                    "--seed", "7", "--distribution", distribution, "--points", "31", "--format", "json")
    w = [p["w"] for p in j["points"]]
    t = c.tolerance({"R": 0.01, "C": 0.05, "r2": 0.001}, w, monte_carlo=300, seed=7, distribution=distribution)
    for field in j["points"][0]:
        assert_same(getattr(t, field), [p[field] for p in j["points"]], field)
    assert t.distribution == j["distribution"]
    assert t.tolerances == {e["element"]: e["tolerance"] for e in j["tolerances"]}
    assert len(t.poles) == len(j["poles"])
    for p, e in zip(t.poles, j["poles"]):
        assert sorted(p) == sorted(e) and all(same(p[k], e[k]) for k in e)
    assert t.monte_carlo == j["monte_carlo"]
    assert_notes(t.notes, j["notes"])


def test_tolerance_without_monte_carlo(koru):
    c = koru.read_folder(example("sallen_key"))
    j = run_analyze("tolerance", example("sallen_key"), "--tol", "R=2%", "--format", "json")
    t = c.tolerance({"R": 0.02}, [p["w"] for p in j["points"]])
    assert t.monte_carlo is None and j["monte_carlo"] is None
    assert_same(t.worst_low_db, [p["worst_low_db"] for p in j["points"]])
    assert np.isnan(t.mc_p50_db).all()


def test_typed_forms_agree(koru):
    """tf as an expression, as coefficients and as zeros, poles and gain: one function."""
    a = koru.tf("2/(s*(s+1)*(s+2))")
    b = koru.tf(num=[2], den=[1, 3, 2, 0])
    c = koru.zpk([], [0, -1, -2], 2)
    for f in (b, c):
        np.testing.assert_array_equal(f.numerator, a.numerator)
        np.testing.assert_array_equal(f.denominator, a.denominator)
        assert f.margins().phase_margin == a.margins().phase_margin
    assert a.gain == 2 and a.frequency_unit == "rad/s"
    j = run_analyze("margins", "--tf", "2/(s*(s+1)*(s+2))", "--format", "json")
    assert a.margins().phase_margin == j["phase_margin"]
    # The importer's root finder gives the poles; a pair stays a pair.
    p = koru.zpk([-1 + 2j, -1 - 2j], [-3, -0.5 + 1j, -0.5 - 1j], 4)
    np.testing.assert_allclose(p.numerator, [4, 8, 20])
    assert sorted(np.round(p.poles, 9), key=lambda z: (z.real, z.imag)) == [-3, -0.5 - 1j, -0.5 + 1j]


def test_normalized_function(koru):
    f = koru.tf("1/(s^2+s+1)", normalize=1000)
    j = run_analyze("response", "--tf", "1/(s^2+s+1)", "--normalize", "1000", "--hz", "--from", "100",
                    "--to", "10000", "--points", "5", "--format", "json")
    assert f.frequency_unit == "w/wo" and f.hertz_per_unit == 1000
    r = f.bode([p["w"] for p in j["points"]], hz=True)
    assert r.frequency_unit == "Hz"
    np.testing.assert_allclose(r.db, [p["db"] for p in j["points"]], rtol=1e-12)
