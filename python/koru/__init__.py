"""KORU's analyses of linear networks from Python.

    import koru
    c = koru.read_netlist("filter.cir", output="out", normalize=1000)
    H = c.response(w)                  # complex ndarray
    names, S = c.sensitivity(w)        # every element, ranked
    roots = c.roots()                  # Q, wo and their sensitivities
    m = koru.tf("2/(s*(s+1)*(s+2))").margins()

Results carry the field names of koru-analyze's JSON; a value that does
not exist is None (a scalar) or NaN (in an array), the reason in `notes`.
Bad input raises koru.InputError (a ValueError) with koru-analyze's message;
a wrong argument raises TypeError or ValueError naming it.
"""
from ._koru import (  # noqa: F401
    Circuit,
    Criterion,
    Function,
    InputError,
    Interval,
    Margins,
    Response,
    Root,
    Sensitivity,
    Tolerance,
    read_folder,
    read_netlist,
    tf,
    zpk,
)

__all__ = [
    "Circuit", "Criterion", "Function", "InputError", "Interval", "Margins", "Response", "Root",
    "Sensitivity", "Tolerance", "read_folder", "read_netlist", "tf", "zpk",
]
try:  # where koru-design is built
    from ._koru import Design, design  # noqa: F401
    __all__ += ["Design", "design"]
except ImportError:
    pass

__version__ = "@PROJECT_VERSION@"

# The classes are shown as koru's own (koru.Circuit, not koru._koru.Circuit).
for _name in __all__:
    if isinstance(globals()[_name], type):
        globals()[_name].__module__ = "koru"
del _name
