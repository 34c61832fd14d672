// koru.design: koru-design from Python. The keyword arguments are its
// options, read by its own parser (the same checks and messages); the
// design is its designFilter; the report is its JSON; the realized circuit
// a koru.Circuit as read_netlist would give it.
#ifdef KORU_WITH_DESIGN

#include <pybind11/stl.h>

#include "python/module_types.h"
#include "tools/design/design_run.h"

namespace koru::python {

namespace {

// Turns one keyword value into the text a command line would carry, for commandLine. Lists, tuples
// and dicts recurse on their items and join them with commas, so (900, 1100) gives "900,1100" and
// {"R": 0.01, "C": 0.05} gives "R=0.01,C=0.05". A type with no branch, such as None inside a
// tuple, ends in the last throw.
std::string optionText(const py::handle& value) {
    if (py::isinstance<py::str>(value)) return value.cast<std::string>();
    if (py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value)) {
        std::string text;
        for (const py::handle& item : value) text += (text.empty() ? "" : ",") + optionText(item);
        return text;
    }
    if (py::isinstance<py::dict>(value)) {  // tolerances {"R": 0.01}
        std::string text;
        for (const auto& [k, v] : value.cast<py::dict>()) text += (text.empty() ? "" : ",") + optionText(k) + "=" + optionText(v);
        return text;
    }
    // Python's bool is a subclass of int, so this test must stay ahead of the int one, or True
    // would pass as a number.
    if (py::isinstance<py::bool_>(value)) throw py::type_error("an option of design is a number or a text, not a bool");
    if (py::isinstance<py::int_>(value)) return std::to_string(value.cast<long long>());
    // repr keeps every digit needed to read the same double back. std::to_string would stop at six
    // decimals and turn 1e-9 into "0.000000".
    if (py::isinstance<py::float_>(value)) return std::string(py::repr(value));
    throw py::type_error("an option of design is a number, a text or a pair of numbers, not " +
                         std::string(py::repr(value)));
}

// The options as koru-design's command line: name=value becomes --name VALUE
// (pass_hz and stop_hz are --pass and --stop, monte_carlo is --monte-carlo).
std::vector<std::string> commandLine(const std::string& type, const py::kwargs& options) {
    // The type goes first, as the positional argument ahead of the options.
    std::vector<std::string> arguments{type};
    for (const auto& [key, value] : options) {
        std::string name = key.cast<std::string>();
        // Tested before the None check, so these names are refused even with the value None.
        if (name == "format" || name == "dir" || name == "plot") {
            throw py::type_error("design() has no option " + name + ": the result is the report (Design.report), "
                                 "Design.write_folder writes the files");
        }
        // None means the option was not given: the parser never sees its name.
        if (value.is_none()) continue;
        // pass is a reserved word in Python and cannot be a keyword argument, hence pass_hz. Both
        // renames come before the dash loop, which would otherwise turn the name into pass-hz.
        if (name == "pass_hz") name = "pass";
        if (name == "stop_hz") name = "stop";
        for (char& c : name) if (c == '_') c = '-';
        arguments.push_back("--" + name);
        // Name and value are separate entries, so a title with spaces needs no quoting.
        arguments.push_back(optionText(value));
    }
    return arguments;
}

// What Python holds after design(). Copies share the result, report and function through reference
// counts, so a Design must be copied and destroyed with the GIL held.
struct Design {
    design::DesignCommand command;
    std::shared_ptr<design::DesignResult> result;
    py::object report;                   // the JSON of koru-design --format json
    std::shared_ptr<Function> function;  // the Circuit of the realization, or the ideal Function
};

// Parses, computes, then builds the Python side. Parsing reads Python objects and so runs before
// the GIL is released.
Design runDesign(const std::string& type, const py::kwargs& options) {
    Design d;
    d.command = design::parseDesignCommand(commandLine(type, options));
    d.result = std::make_shared<design::DesignResult>();
    std::string json;
    {
        // Up to the closing brace only C++ data may be touched. The GIL comes back there even when
        // designFilter throws, so the exception can be translated.
        py::gil_scoped_release released;
        *d.result = design::designFilter(d.command.options);
        json = design::designJson(*d.result, d.command);
    }
    d.report = py::module_::import("json").attr("loads")(json);
    const design::DesignResult& r = *d.result;
    analyze::AnalysisInput input;
    input.label = "koru-design " + type;
    // The branch picks the kind of object as well as its data. With a circuit, roots can give
    // element sensitivities and write_folder gets a matrix to write.
    if (r.circuit) {
        input.function = r.circuit->function;
        input.circuit = makeCircuitModel(r.circuit->function, r.circuit->system);
        input.matrix = r.circuit->matrix;
        d.function = std::make_shared<Circuit>();
    } else {
        input.function = r.function;
        // Function.notes lists this reason, and roots(element=...) raises it.
        input.noCircuitReason = "a design without a realization has no circuit, so no element sensitivities";
        d.function = std::make_shared<Function>();
    }
    d.function->input = std::move(input);
    return d;
}

void writeDesign(const Design& d, const py::object& folder) {
    // os.fspath takes a str or a path object and raises TypeError for anything else. The text is
    // copied out before the GIL is released.
    const std::string dir = py::str(py::module_::import("os").attr("fspath")(folder)).cast<std::string>();
    py::gil_scoped_release released;
    design::writeDesignFiles(*d.result, dir);
}

}  // namespace

void bindDesign(py::module_& m) {
    py::class_<Design>(m, "Design",
                       manual("A filter designed by koru.design: the report of koru-design --format json, the realized "
                       "circuit (or the ideal function) and its netlist."))
        .def_readonly("report", &Design::report,
                      manual("The report as koru-design --format json gives it: family, type, order, zeros, poles, "
                      "sections, realization, check, yield, ranking."))
        .def_readonly("function", &Design::function,
                      manual("The realized circuit as a koru.Circuit (frequencies normalized to the edge, or the centre "
                      "of a band), or the ideal koru.Function without a realization."))
        .def_property_readonly(
            "netlist", [](const Design& d) { return d.result->realization ? d.result->realization->netlist : std::string(); },
            manual("design.cir, the netlist of the realization that ngspice runs (\"\" without one)."))
        .def("write_folder", &writeDesign, py::arg("folder"),
             manual("write_folder(folder) -> None\n\n"
             "Writes what koru-design --dir writes: design.cir with opamp.lib beside it, DATAFILE.DAT and "
             "MATRIX.DAT, all together or none."));
    // Only type is declared, so pybind11 lets any other keyword through and a misspelt one is left
    // to the parser.
    m.def("design", &runDesign, py::arg("type"),
          manual("design(type, **options) -> Design\n\n"
          "koru-design from Python: type is \"lowpass\", \"highpass\", \"bandpass\" or \"bandstop\"; the keyword "
          "arguments are koru-design's options with _ for - : family, order, pass_hz (a number or a pair), "
          "stop_hz, ripple, attenuation, realize, resistors, capacitors, impedance, load_ratio, amplifier, tol (a text "
          "'R=1%,C=5%' or a dict of fractions), monte_carlo, seed, title. For example "
          "koru.design(\"lowpass\", family=\"chebyshev\", order=4, pass_hz=1000, realize=\"sallen-key\"). "
          "ValueError with koru-design's message for an option it refuses, koru.InputError for a "
          "set of requirements no design meets."));
}

}  // namespace koru::python

#endif
