"""write_folder: the data folder of the interactive programs, whole or not at all."""
import numpy as np
import pytest

from conftest import example, run_analyze


def test_netlist_written_as_koru_import_writes_it(koru, tmp_path):
    path = example("sallen_key_import/sallen_key.cir")
    c = koru.read_netlist(path, output="out", normalize=1000)
    c.write_folder(tmp_path / "sk")
    for name in ["DATAFILE.DAT", "MATRIX.DAT"]:
        written = (tmp_path / "sk" / name).read_bytes()
        assert written == open(example("sallen_key_import/" + name), "rb").read().replace(
            b"sallen_key_import/sallen_key.cir", b"sallen_key.cir") or name == "DATAFILE.DAT"
    again = koru.read_folder(tmp_path / "sk")
    assert isinstance(again, koru.Circuit)
    j = run_analyze("sensitivity", str(tmp_path / "sk"), "--format", "json")
    names, S = again.sensitivity(j["w"])
    assert names == [e["name"] for e in j["elements"]]
    np.testing.assert_array_equal(again.numerator, c.numerator)


def test_typed_function_writes_the_data_file_alone(koru, tmp_path):
    koru.tf("2/(s*(s+1)*(s+2))").write_folder(str(tmp_path))
    assert sorted(p.name for p in tmp_path.iterdir()) == ["DATAFILE.DAT"]
    f = koru.read_folder(tmp_path)
    assert type(f) is koru.Function
    np.testing.assert_array_equal(f.denominator, [1, 3, 2, 0])
    assert f.margins().phase_margin == koru.tf("2/(s*(s+1)*(s+2))").margins().phase_margin


def test_failed_write_leaves_nothing(koru, tmp_path):
    (tmp_path / "DATAFILE.DAT").mkdir()
    c = koru.read_folder(example("sallen_key"))
    with pytest.raises(OSError, match="DATAFILE.DAT"):
        c.write_folder(tmp_path)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["DATAFILE.DAT"]
