// The ways to a koru.Function: read_netlist, read_folder (both read as
// koru-analyze reads its INPUT), tf and zpk (typed as koru-import --tf,
// --num/--den and --zpk type them).
#include <cmath>
#include <exception>
#include <filesystem>

#include <pybind11/stl.h>

#include "python/module_types.h"
#include "common/data_items.h"
#include "rational/function_input.h"
#include "tools/analyze/analyze_options.h"

namespace koru::python {

namespace {

// typed() stores this for num/den and zpk functions; an expression gets its whole input from
// loaded() instead.
const char* const kNoCircuit = "a typed function has no circuit, so no element sensitivities";

// os.fspath returns a str unchanged and asks an os.PathLike for its path, so a pathlib.Path works.
// Its own error is replaced by one that names the argument.
std::string pathArgument(const py::object& path, const char* name) {
    try {
        return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
    } catch (const py::error_already_set&) {
        throw py::type_error(std::string(name) + " must be a path (str or os.PathLike), not " +
                             std::string(py::str(path.get_type().attr("__name__"))));
    }
}

std::optional<double> normalizeArgument(const std::optional<double>& hz) {
    // An absent value passes and means no normalization. Zero, negatives, infinity and NaN are
    // refused; NaN fails both tests inside the negation.
    if (hz && !(*hz > 0 && std::isfinite(*hz))) {
        throw py::value_error("normalize must be a positive frequency in hertz, not " + std::string(py::repr(py::float_(*hz))));
    }
    return hz;
}

// A Circuit where the input has its circuit, a Function otherwise.
std::shared_ptr<Function> loaded(const analyze::AnalyzeOptions& o,
                                 analyze::FunctionUse function = analyze::FunctionUse::required) {
    // Declared outside the block so that it survives the release. Loading works on plain C++ data;
    // no Python object may be touched until the block ends. The GIL is taken back there, also when
    // loading throws, so the callers' handlers run with it held.
    analyze::AnalysisInput input;
    {
        py::gil_scoped_release released;
        input = analyze::loadAnalysisInput(o, analyze::CircuitUse::optional, function);
    }
    // The choice must be made before the move below, which takes the circuit out of input.
    // Function has a virtual destructor, so pybind11 can hand Python the derived type, a Circuit,
    // through this base pointer.
    std::shared_ptr<Function> f = input.circuit ? std::make_shared<Circuit>() : std::make_shared<Function>();
    f->input = std::move(input);
    return f;
}

// Arguments are checked before anything is imported, so a wrong path or an empty output gets a
// message of its own. Then up to two imports run: one that requires N/D and, if that is refused,
// one that does without it.
std::shared_ptr<Function> readNetlist(const py::object& path, const std::string& output, std::optional<double> normalize) {
    analyze::AnalyzeOptions o;
    o.input = pathArgument(path, "path");
    // With an error code the filesystem queries do not throw; a query that fails counts as false.
    std::error_code ec;
    if (std::filesystem::is_directory(o.input, ec)) {
        throw py::value_error("path: " + o.input + " is a folder; koru.read_folder reads a data folder");
    }
    if (!std::filesystem::exists(o.input, ec)) throw DataFileError(o.input + ": no such file");
    if (output.empty()) throw py::value_error("output must name the output node (\"out\") or pair (\"a,b\")");
    o.outputNodes = output;
    o.normalizeHz = normalizeArgument(normalize);
    try {
        return loaded(o);
    } catch (const FatalError& refused) {
        // Where the circuit imports without N/D, N/D is what the importer
        // refused (coefficients beyond double precision, say): the circuit
        // alone answers what koru-analyze computes from its solve, and the
        // methods that need N/D raise with this reason. A netlist that does
        // not import at all raises as before.
        const std::exception_ptr first = std::current_exception();
        std::shared_ptr<Function> f;
        try {
            f = loaded(o, analyze::FunctionUse::unneeded);
        } catch (const FatalError&) {
            // The second failure is dropped, so the caller sees the message of the full import.
            std::rethrow_exception(first);
        }
        // From here on networkFunction throws with this text for the methods that need N/D.
        f->input.noFunctionReason = refused.what();
        return f;
    }
}

// A missing folder is left for the loader to report. Just a regular file is stopped here, unless
// it is the data file itself: lp/DATAFILE.DAT goes on, lp.cir gets the hint to use read_netlist.
std::shared_ptr<Function> readFolder(const py::object& path) {
    analyze::AnalyzeOptions o;
    o.input = pathArgument(path, "path");
    std::error_code ec;
    const std::filesystem::path p(o.input);
    if (std::filesystem::is_regular_file(p, ec) && p.filename() != "DATAFILE.DAT" && p.filename() != "datafile.dat") {
        throw py::value_error("path: " + o.input + " is a file; koru.read_netlist reads a netlist");
    }
    return loaded(o);
}

// Going through an array gives the same text for a list, a tuple or an array: (1, 2) becomes "[1,
// 2]".
std::string listText(const py::object& values) { return std::string(py::str(py::module_::import("numpy").attr("asarray")(values).attr("tolist")())); }

// The common end of tf with num/den and of zpk. The result is a plain Function, never a Circuit. A
// refused function becomes a ValueError that starts with the label, where the module's translator
// would have made it an InputError.
std::shared_ptr<Function> typed(const RationalFunction& f, const std::string& title, const std::string& label,
                                std::optional<double> normalize) {
    auto out = std::make_shared<Function>();
    out->input.label = label;
    out->input.noCircuitReason = kNoCircuit;
    try {
        out->input.function = typedNetworkFunction(f, title, normalize);
    } catch (const TypedFunctionError& e) {
        throw py::value_error(label + ": " + e.what());
    }
    return out;
}

// Two separate ways in: an expression is loaded through AnalyzeOptions like a netlist, while num
// and den are turned into a RationalFunction here and go through typed().
std::shared_ptr<Function> tf(const std::optional<std::string>& expression, const py::object& num, const py::object& den,
                             std::optional<double> normalize, const std::optional<std::string>& title) {
    normalize = normalizeArgument(normalize);
    if (expression) {
        if (!num.is_none() || !den.is_none()) throw py::value_error("give an expression or num and den, not both");
        analyze::AnalyzeOptions o;
        o.transferFunction = *expression;
        o.normalizeHz = normalize;
        std::shared_ptr<Function> f = loaded(o);
        // The title is replaced after loading, since the options here carry none; without one the
        // loader's title stays.
        if (title) f->input.function.title = *title;
        return f;
    }
    // Reached without an expression, so this also catches a call with no arguments or with just
    // one of the two lists.
    if (num.is_none() || den.is_none()) {
        throw py::type_error("tf needs an expression (\"2/(s*(s+1))\") or num=[...] and den=[...]");
    }
    RationalFunction f;
    // Callers give the highest power first: den=[1, 3, 2, 0] means s^3 + 3s^2 + 2s.
    f.numerator = ascendingCoefficients(numbersArgument<double>(num, "num", false));
    f.denominator = ascendingCoefficients(numbersArgument<double>(den, "den", false));
    // Built from the arguments as given: num=[2], den=[1, 3, 2, 0] yields "[2] / [1, 3, 2, 0]",
    // which is the title unless the caller gives one.
    const std::string text = listText(num) + " / " + listText(den);
    return typed(f, title.value_or(text), "tf " + text, normalize);
}

// An empty list is allowed, as a function may have no zeros or no poles. The roots keep the
// caller's order, so the index in the message points at the caller's own entry.
std::vector<Root> rootsArgument(const py::object& given, const char* name) {
    std::vector<Root> roots;
    for (const std::complex<double>& z : numbersArgument<std::complex<double>>(given, name, true)) {
        roots.push_back({z.real(), z.imag()});
    }
    // A negative result means that every complex root has its partner.
    if (const int i = unpairedComplexRoot(roots); i >= 0) {
        throw py::value_error(std::string(name) + "[" + std::to_string(i) +
                              "]: a complex root needs its conjugate in the list (the function is real)");
    }
    return roots;
}

std::shared_ptr<Function> zpk(const py::object& zeros, const py::object& poles, double gain,
                              std::optional<double> normalize, const std::optional<std::string>& title) {
    normalize = normalizeArgument(normalize);
    if (!std::isfinite(gain)) throw py::value_error("gain must be a finite number");
    const std::vector<Root> z = rootsArgument(zeros, "zeros");
    const std::vector<Root> p = rootsArgument(poles, "poles");
    // zpk([], [-1, -2], 2) gives "zpk [] [-1, -2] 2.0"; the gain is already a double, hence 2.0.
    // The text is the label and the default title.
    const std::string text = "zpk " + listText(zeros) + " " + listText(poles) + " " + std::string(py::repr(py::float_(gain)));
    return typed(functionFromRoots(z, p, gain), title.value_or(text), text, normalize);
}

}  // namespace

// The module calls this after bindFunction and bindCircuit, which come first in its list. A
// default of None reaches the C++ side as an empty optional, or as None where the parameter is a
// py::object.
void bindReaders(py::module_& m) {
    m.def("read_netlist", &readNetlist, py::arg("path"), py::arg("output"), py::arg("normalize") = py::none(),
          manual("read_netlist(path, output, normalize=None) -> Circuit\n\n"
          "Imports a SPICE netlist in memory as koru-import imports it (nothing is written): output names the "
          "output node (\"out\") or pair (\"a,b\"), normalize=HZ makes it a function of s/wo, wo = 2 pi HZ "
          "(without it frequencies are in rad/s). Raises koru.InputError with koru-analyze's message (file, "
          "line, item) for a netlist that does not import. Where the circuit imports but its N/D is refused "
          "(coefficients beyond double precision, say), the Circuit has no N/D: response, bode, sensitivity "
          "and tolerance (without pole bands) come from its solve as koru-analyze computes them, and the "
          "methods that need N/D raise koru.InputError with the import's reason (also in notes)."));
    m.def("read_folder", &readFolder, py::arg("path"),
          manual("read_folder(path) -> Circuit | Function\n\n"
          "Reads a data folder (DATAFILE.DAT, and MATRIX.DAT when there is one) as koru-analyze reads it: a "
          "Circuit when it has the matrix, a Function otherwise. Raises koru.InputError for a missing or "
          "malformed file."));
    // kw_only makes num and den go by name, so a single positional argument is always the
    // expression.
    m.def("tf", &tf, py::arg("expression") = py::none(), py::kw_only(), py::arg("num") = py::none(),
          py::arg("den") = py::none(), py::arg("normalize") = py::none(), py::arg("title") = py::none(),
          manual("tf(expression=None, *, num=None, den=None, normalize=None, title=None) -> Function\n\n"
          "A typed function, as koru-import --tf or --num/--den types it: an expression in s "
          "(tf(\"2/(s*(s+1)*(s+2))\"), expanded as typed, nothing cancelled; koru.InputError with a caret "
          "under what does not parse) or the coefficients highest power first (tf(num=[2], den=[1, 3, 2, 0])). "
          "normalize=HZ makes it a function of s/wo as for a netlist."));
    // zeros has no default: a function without zeros is written zpk([], poles, gain).
    m.def("zpk", &zpk, py::arg("zeros"), py::arg("poles"), py::arg("gain"), py::kw_only(),
          py::arg("normalize") = py::none(), py::arg("title") = py::none(),
          manual("zpk(zeros, poles, gain, *, normalize=None, title=None) -> Function\n\n"
          "The function gain * prod(s - z) / prod(s - p), as koru-import --zpk types it. Each complex root "
          "needs its conjugate in the same list (the function is real)."));
}

}  // namespace koru::python
