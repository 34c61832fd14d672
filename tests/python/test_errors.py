"""Bad input: koru.InputError with koru-analyze's message; wrong arguments:
TypeError or ValueError naming the argument; nothing written."""
import os

import numpy as np
import pytest

from conftest import analyze_error, example


def test_input_error_is_a_value_error(koru):
    assert issubclass(koru.InputError, ValueError)


def test_missing_folder(koru, tmp_path):
    missing = str(tmp_path / "nothing")
    with pytest.raises(koru.InputError) as e:
        koru.read_folder(missing)
    assert str(e.value) == analyze_error("response", missing)


def test_malformed_data_file(koru, tmp_path):
    (tmp_path / "DATAFILE.DAT").write_bytes(b"2,1\r\nx\r\n")
    with pytest.raises(koru.InputError) as e:
        koru.read_folder(str(tmp_path))
    assert str(e.value) == analyze_error("response", str(tmp_path))
    assert "DATAFILE.DAT line 3" in str(e.value)


def test_netlist_that_does_not_import(koru, tmp_path):
    bad = tmp_path / "bad.cir"
    bad.write_text("A title\nV1 in 0 AC 1\nR1 in out\nC1 out 0 1n\n.end\n")
    with pytest.raises(koru.InputError) as e:
        koru.read_netlist(bad, output="out")
    assert str(e.value) == analyze_error("response", str(bad), "--node", "out")
    assert "line 3" in str(e.value)
    with pytest.raises(koru.InputError) as e:
        koru.read_netlist(str(tmp_path / "none.cir"), output="out")
    assert "no such file" in str(e.value)


def test_unknown_output_node(koru):
    path = example("sallen_key_import/sallen_key.cir")
    with pytest.raises(koru.InputError) as e:
        koru.read_netlist(path, output="nowhere")
    assert str(e.value) == analyze_error("response", path, "--node", "nowhere")


def test_expression_with_caret(koru):
    with pytest.raises(koru.InputError) as e:
        koru.tf("2/(s+")
    assert str(e.value) == analyze_error("response", "--tf", "2/(s+")
    assert str(e.value).splitlines()[-1].strip() == "^"


@pytest.mark.parametrize("w,error,words", [
    ("1 2 3", TypeError, "not a string"),
    (b"12", TypeError, "not a string"),
    ([[1, 2], [3, 4]], ValueError, "one-dimensional, not of shape (2, 2)"),
    (np.zeros((2, 3)), ValueError, "shape (2, 3)"),
    ([1, -2, 3], ValueError, "w[1] = -2.0"),
    ([1, float("nan")], ValueError, "w[1] = nan"),
    ([1, float("inf")], ValueError, "w[1] = inf"),
    (["a", "b"], TypeError, "dtype <U1"),
    ([1j, 2], TypeError, "dtype complex128"),
    (object(), TypeError, "w must"),
])
def test_frequency_argument(koru, w, error, words):
    c = koru.read_folder(example("sallen_key"))
    for call in (c.response, c.bode, c.sensitivity, lambda w: c.tolerance({"R": 0.01}, w)):
        with pytest.raises(error) as e:
            call(w)
        assert words in str(e.value)
        assert "w" in str(e.value)


def test_frequency_argument_forms(koru):
    t = koru.tf("1/(s+1)")
    assert t.response([]).shape == (0,)
    assert t.response(range(3)).shape == (3,)
    assert t.response(np.array([1, 2], dtype=np.float32)).shape == (2,)
    assert t.response((0.0, 1.0))[0] == 1


@pytest.mark.parametrize("tolerances,error,words", [
    ({"R9": 0.01}, ValueError, "R9"),
    ({"L": 0.01}, ValueError, "L"),
    ({"R": 1.5}, ValueError, "tolerances['R'] = 1.5"),
    ({"R": -0.1}, ValueError, "at least 0"),
    ({"R": "1%"}, TypeError, "a tolerance is a number"),
    ({1: 0.01}, TypeError, "keys are element names"),
    ({}, ValueError, "at least one"),
])
def test_tolerance_map(koru, tolerances, error, words):
    c = koru.read_folder(example("sallen_key"))
    with pytest.raises(error) as e:
        c.tolerance(tolerances, [1.0])
    assert words in str(e.value)


def test_tolerance_options(koru):
    c = koru.read_folder(example("sallen_key"))
    with pytest.raises(ValueError, match="distribution"):
        c.tolerance({"R": 0.01}, [1.0], distribution="cauchy")
    with pytest.raises(ValueError, match="monte_carlo = 0"):
        c.tolerance({"R": 0.01}, [1.0], monte_carlo=0)
    with pytest.raises(ValueError, match="too many values"):
        c.tolerance({"R": 0.01}, np.linspace(0.1, 10, 1000), monte_carlo=1000000)


def test_other_arguments(koru):
    t = koru.tf("1/(s^2+s+1)")
    with pytest.raises(ValueError, match="\"low\" or \"high\""):
        t.complement("band")
    with pytest.raises(ValueError, match="conjugate"):
        koru.zpk([-1 + 1j], [-1], 1)
    with pytest.raises(ValueError, match="normalize"):
        koru.tf("1/s", normalize=-5)
    with pytest.raises(TypeError):
        koru.tf()
    with pytest.raises(ValueError, match="not both"):
        koru.tf("1/s", num=[1], den=[1, 0])
    with pytest.raises(ValueError, match="numerator is zero"):
        koru.tf(num=[0], den=[1, 1])
    with pytest.raises(ValueError, match="den must have at least one"):
        koru.tf(num=[1], den=[])
    with pytest.raises(ValueError, match="is a folder"):
        koru.read_netlist(example("sallen_key"), output="out")
    with pytest.raises(ValueError, match="is a file"):
        koru.read_folder(example("sallen_key_import/sallen_key.cir"))
    with pytest.raises(TypeError, match="path"):
        koru.read_folder(3)
    c = koru.read_folder(example("sallen_key"))
    with pytest.raises(ValueError, match="no such element"):
        c.sensitivity([1.0], element="R7")
    with pytest.raises(ValueError, match="no sensitivity"):
        c.sensitivity([1.0], element="V1")
    with pytest.raises(ValueError, match="no circuit"):
        t.roots(element="R1")
    assert not hasattr(t, "sensitivity")


def test_nothing_written_by_reading_and_computing(koru, tmp_path):
    folder = tmp_path / "copy"
    folder.mkdir()
    for name in os.listdir(example("sallen_key")):
        (folder / name).write_bytes(open(os.path.join(example("sallen_key"), name), "rb").read())
    before = {p: p.stat().st_mtime_ns for p in folder.iterdir()}
    c = koru.read_folder(folder)
    c.sensitivity([1.0]), c.roots(), c.margins(), c.tolerance({"R": 0.01}, [1.0], monte_carlo=10)
    assert {p: p.stat().st_mtime_ns for p in folder.iterdir()} == before


def test_stubs_name_what_the_module_has(koru):
    """The type stubs list every public name and method of the module."""
    import ast
    stub = ast.parse(open(os.path.join(os.path.dirname(koru.__file__), "__init__.pyi")).read())
    names = {n.name for n in stub.body if isinstance(n, (ast.ClassDef, ast.FunctionDef))}
    assert names == set(koru.__all__)
    for node in stub.body:
        if isinstance(node, ast.ClassDef):
            members = {m.name for m in node.body if isinstance(m, ast.FunctionDef) and not m.name.startswith("__")}
            members |= {m.target.id for m in node.body if isinstance(m, ast.AnnAssign)}
            public = {n for n in vars(getattr(koru, node.name)) if not n.startswith("_")}
            assert members == public, node.name


def test_every_function_and_class_has_a_docstring(koru):
    for name in koru.__all__:
        thing = getattr(koru, name)
        assert thing.__doc__ and len(thing.__doc__) > 40, name
        for member, value in vars(thing).items() if isinstance(thing, type) else []:
            if not member.startswith("_"):
                assert value.__doc__, f"{name}.{member}"
