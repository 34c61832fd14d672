// The extension module koru._koru; the package koru (python/koru/) is its
// face.
#include "python/module_types.h"

PYBIND11_MODULE(_koru, m) {
    using namespace koru::python;
    // Each docstring starts with its own signature, as a manual page would.
    py::options options;
    options.disable_function_signatures();
    m.doc() =
        "KORU's analyses of linear networks from Python, on the libraries koru-analyze runs: responses, "
        "every element's sensitivity from one solve, Q and wo of every root with their sensitivities, "
        "margins and the Nyquist criterion over the whole axis, tolerance bands with a Monte Carlo check, "
        "and the power complement. Results carry koru-analyze's JSON field names; a value that does not "
        "exist is None or NaN, the reason in `notes`. The GIL is released while KORU computes.";
    bindErrors(m);
    bindResults(m);
    bindFunction(m);
    bindCircuit(m);
    bindReaders(m);
#ifdef KORU_WITH_DESIGN
    bindDesign(m);
#endif
}
