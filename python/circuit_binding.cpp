// koru.Circuit: a Function with its circuit, and the analyses of
// koru-analyze that need the circuit: sensitivity and tolerance (roots with
// their sensitivities come from Function.roots).
#include <cmath>

#include <pybind11/stl.h>

#include "analysis/element_sensitivity.h"
#include "analysis/tolerance_analysis.h"
#include "analysis/tolerance_rules.h"
#include "python/results.h"
#include "tools/analyze/analyze_options.h"
#include "tools/analyze/element_choice.h"

namespace koru::python {

namespace {

using analyze::FrequencyUnits;
using analyze::Note;

// Requires c.input.circuit to be set. The result is a reference, not a copy, so the Circuit must
// outlive its use, also while the GIL is released.
const CircuitModel& modelOf(const Circuit& c) { return *c.input.circuit; }

// Runs in three stages: the Python arguments become C++ values, the sweep is computed without the
// GIL, and the result is copied into arrays and lists. Row r of the matrix, names, value and peak
// all follow the order of sweep.elements, so they can be read side by side.
Sensitivity sensitivity(const Circuit& c, const py::object& w, bool hz, const std::optional<std::string>& element) {
    // freq holds two lists: values goes into the sweep, and shown comes back to the caller as
    // out.w.
    const Frequencies freq = frequencyArgument(c, w, hz);
    const CircuitModel& model = modelOf(c);
    analyze::AnalyzeOptions o;
    o.element = element;
    const std::vector<int> elements = analyze::chosenElements(o, model);
    SensitivitySweep sweep;
    {
        // No Python object may be touched while this is in scope. The arguments were converted
        // before it, and the arrays are built only after the block has taken the GIL back.
        py::gil_scoped_release released;
        sweep = computeSensitivitySweep(model, freq.values, elements);
    }
    Sensitivity out;
    out.w = floatArray(freq.shown);
    const size_t rows = sweep.elements.size(), points = sweep.frequencies.size();
    // Rows are elements and columns are frequencies, stored row by row. With 100 points, element
    // row 2 at point 5 is s[205].
    out.sensitivity = py::array_t<double>({py::ssize_t(rows), py::ssize_t(points)});
    double* s = out.sensitivity.mutable_data();
    std::vector<double> values, peaks;
    for (size_t r = 0; r < rows; ++r) {
        const ElementSensitivity& es = sweep.elements[r];
        out.names.append(analyze::elementName(model, es.element));
        // Element numbers start at 1 and the value table at 0, hence the - 1.
        values.push_back(model.values[size_t(es.element - 1)]);
        peaks.push_back(es.peak);
        // A point without a value becomes NaN, so the matrix stays rectangular.
        for (size_t p = 0; p < points; ++p) s[r * points + p] = es.values[p].value_or(std::nan(""));
    }
    out.value = floatArray(values);
    out.peak = floatArray(peaks);
    std::vector<Note> notes;
    // sweep.notes runs parallel to sweep.frequencies; an empty string means there is nothing to
    // report at that point.
    for (size_t p = 0; p < sweep.notes.size(); ++p) {
        if (!sweep.notes[p].empty()) notes.push_back({sweep.frequencies[p], sweep.notes[p]});
    }
    out.frequency_unit = freq.units.unit;
    out.notes = notesList(notes, freq.units);
    return out;
}

// The rules of a tolerance map {kind letter or element name: fraction}.
ToleranceRules rulesOf(const py::dict& tolerances) {
    // The rules keep the order of the dict. Each key and value is checked before it is used, and
    // the first bad one ends the call with an error that names it.
    ToleranceRules rules;
    for (const auto& [key, value] : tolerances) {
        if (!py::isinstance<py::str>(key)) {
            throw py::type_error("tolerances: the keys are element names or kind letters (str), not " +
                                 std::string(py::repr(key)));
        }
        const std::string name = key.cast<std::string>();
        // A Python bool is an int and passes this test: True then fails the range check as 1.0,
        // while False counts as a tolerance of 0.
        if (!py::isinstance<py::float_>(value) && !py::isinstance<py::int_>(value)) {
            throw py::type_error("tolerances[" + std::string(py::repr(key)) + "]: a tolerance is a number (0.01 for 1 %), not " +
                                 std::string(py::repr(value)));
        }
        const double t = value.cast<double>();
        // The negated form also refuses NaN, which fails both comparisons. 0 is accepted and 1 is
        // not.
        if (!(t >= 0 && t < 1)) {
            throw py::value_error("tolerances[" + std::string(py::repr(key)) + "] = " + std::string(py::repr(value)) +
                                  ": a tolerance is a fraction of at least 0 and below 1 (0.01 for 1 %)");
        }
        std::string upper = name;
        // "r3" and "R3" give the same rule name. The cast is needed because toupper is undefined
        // for negative char values, which bytes outside ASCII can be.
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        rules.rules.push_back({upper, t, "tolerances"});
    }
    return rules;
}

// The match is exact, so "Uniform" is refused with the same ValueError as an unknown word.
ToleranceDistribution distributionArgument(const std::string& d) {
    if (d == "uniform") return ToleranceDistribution::uniform;
    if (d == "normal") return ToleranceDistribution::normal;
    throw py::value_error("distribution must be \"uniform\" or \"normal\", not \"" + d + "\"");
}

// Settles all the arguments first, so that a bad one raises before any analysis starts, then calls
// analyzeTolerances once and spreads its points into one column per quantity. Notes about points,
// poles and an absent N/D are gathered in one list along the way and converted at the end.
Tolerance tolerance(const Circuit& c, const py::dict& tolerances, const py::object& w, std::optional<int> monteCarlo,
                    unsigned long long seed, const std::string& distribution, bool hz) {
    const Frequencies freq = frequencyArgument(c, w, hz);
    const CircuitModel& model = modelOf(c);
    const ToleranceRules rules = rulesOf(tolerances);
    // An empty dict is refused here, before modelTolerances is asked to match anything.
    if (rules.empty()) throw py::value_error("tolerances: give at least one, for example {\"R\": 0.01, \"C\": 0.05}");
    std::vector<double> perElement;
    try {
        perElement = modelTolerances(model, rules);
    } catch (const ToleranceError& e) {
        // Turns the C++ error into a Python ValueError with the same text.
        throw py::value_error(e.what());
    }
    ToleranceAnalysisOptions options;
    options.distribution = distributionArgument(distribution);
    if (monteCarlo) {
        // The range is checked first, so monteCarloSizeProblem is given only a count that is
        // acceptable by itself.
        if (*monteCarlo < 1 || *monteCarlo > analyze::kMaxMonteCarloSamples) {
            throw py::value_error("monte_carlo = " + std::to_string(*monteCarlo) + ": the number of circuits is 1 ... " +
                                  std::to_string(analyze::kMaxMonteCarloSamples));
        }
        // This second check takes the number of frequencies into account as well; an empty string
        // means the size is accepted.
        const std::string refused = monteCarloSizeProblem("monte_carlo =", *monteCarlo, freq.values.size());
        if (!refused.empty()) throw py::value_error(refused);
        MonteCarloOptions mc;
        mc.samples = *monteCarlo;
        mc.seed = seed;
        // The samples are drawn with the same distribution that the result reports below.
        mc.distribution = options.distribution;
        options.monteCarlo = mc;
    }
    ToleranceAnalysis a;
    {
        // As in sensitivity, only C++ data is used until this block ends.
        py::gil_scoped_release released;
        a = analyzeTolerances(model, freq.values, perElement, options);
    }
    const FrequencyUnits& u = freq.units;
    std::vector<std::optional<double>> db, wl, wh, rl, rh, p1, p50, p99, mn, mx;
    std::vector<Note> notes;
    for (const TolerancePoint& p : a.points) {
        db.push_back(p.band.db);
        wl.push_back(p.band.worstLowDb);
        wh.push_back(p.band.worstHighDb);
        rl.push_back(p.band.rssLowDb);
        rh.push_back(p.band.rssHighDb);
        // Picks one Monte Carlo figure by member pointer. Without a Monte Carlo run it gives
        // nullopt, so these columns still get one entry per point and stay level with the bands.
        auto mc = [&](double MonteCarloPoint::*member) {
            return p.monteCarlo ? std::optional<double>((*p.monteCarlo).*member) : std::nullopt;
        };
        p1.push_back(mc(&MonteCarloPoint::p1Db));
        p50.push_back(mc(&MonteCarloPoint::p50Db));
        p99.push_back(mc(&MonteCarloPoint::p99Db));
        mn.push_back(mc(&MonteCarloPoint::minDb));
        mx.push_back(mc(&MonteCarloPoint::maxDb));
        const std::string note = tolerancePointNote(p);
        if (!note.empty()) notes.push_back({p.band.w, note});
    }
    Tolerance out;
    out.w = floatArray(freq.shown);
    out.db = floatArray(db);
    out.worst_low_db = floatArray(wl);
    out.worst_high_db = floatArray(wh);
    out.rss_low_db = floatArray(rl);
    out.rss_high_db = floatArray(rh);
    out.mc_p1_db = floatArray(p1);
    out.mc_p50_db = floatArray(p50);
    out.mc_p99_db = floatArray(p99);
    out.mc_min_db = floatArray(mn);
    out.mc_max_db = floatArray(mx);
    out.distribution = distributionStatement(options.distribution, a.samples > 0);
    // perElement is indexed like the element table. Elements whose tolerance came out as 0 are
    // left out, so the dict shows just those that vary.
    for (size_t i = 0; i < perElement.size(); ++i) {
        if (perElement[i] != 0) out.tolerances[py::str(model.function.elements[i].name)] = perElement[i];
    }
    for (const PoleTolerance& p : a.poles) {
        // A spread needs both the quantity and its band. A pole without a Q therefore gets None
        // for q_worst and q_rss instead of a number with no reference.
        auto spread = [&](const std::optional<double>& v, const std::optional<RelativeSpread>& s, double RelativeSpread::*m) {
            return v && s ? py::object(py::float_((*s).*m)) : py::object(py::none());
        };
        py::dict d;
        // re, im and wo go through u.shown into the units of the result. Q and the spreads are
        // ratios and are passed on unconverted.
        d["re"] = u.shown(p.root.re);
        d["im"] = u.shown(p.root.im);
        d["q"] = optionalFloat(p.q);
        d["wo"] = optionalFloat(p.wo ? std::optional<double>(u.shown(*p.wo)) : std::nullopt);
        d["q_worst"] = spread(p.q, p.qSpread, &RelativeSpread::worst);
        d["q_rss"] = spread(p.q, p.qSpread, &RelativeSpread::rss);
        d["wo_worst"] = spread(p.wo, p.woSpread, &RelativeSpread::worst);
        d["wo_rss"] = spread(p.wo, p.woSpread, &RelativeSpread::rss);
        out.poles.append(d);
        if (!p.note.empty()) {
            // The note belongs to a pole and not to a point of the sweep, so its frequency is left
            // empty.
            notes.push_back({std::nullopt, "pole " + std::to_string(p.root.re) + ", " + std::to_string(p.root.im) + ": " + p.note});
        }
    }
    // A circuit without N/D has no poles to band, as koru-analyze notes it.
    if (!c.input.noFunctionReason.empty()) notes.push_back({std::nullopt, "no pole bands: " + c.input.noFunctionReason});
    // The number of samples in the result decides, so monte_carlo is a dict after a run that drew
    // samples and None otherwise. The seed is returned with it so that the caller can repeat the
    // run.
    if (a.samples > 0) {
        py::dict mc;
        mc["samples"] = a.samples;
        mc["seed"] = seed;
        mc["distribution"] = distributionName(options.distribution);
        out.monte_carlo = mc;
    } else {
        out.monte_carlo = py::none();
    }
    out.frequency_unit = u.unit;
    out.notes = notesList(notes, u);
    return out;
}

}  // namespace

// Function must be registered with pybind11 before this is called, because it is named as the base
// class. The shared_ptr holder has to agree with the one Function is bound with.
void bindCircuit(py::module_& m) {
    py::class_<Circuit, Function, std::shared_ptr<Circuit>>(
        m, "Circuit",
        manual("A network function with its circuit: the element table and the matrix Y(s) = G + sC in double "
        "precision, as koru-analyze reads a netlist or a data folder with MATRIX.DAT. Everything a "
        "Function does, and the analyses that need the elements: sensitivity, tolerance, and roots with "
        "their sensitivities. A netlist whose N/D the import refuses is a Circuit without N/D (see "
        "read_netlist): response, bode, sensitivity and tolerance still work."))
        .def_property_readonly(
            "elements",
            [](const Circuit& c) {
                // A new dict is built on each access, so changing it in Python does not alter the
                // circuit. Names and values are matched by table index, and the dict keeps that
                // order.
                py::dict d;
                const CircuitModel& model = modelOf(c);
                for (size_t i = 0; i < model.function.elements.size(); ++i) {
                    d[py::str(model.function.elements[i].name)] = model.values[i];
                }
                return d;
            },
            manual("{name: value} of every element in table order (values in the matrix's units)."))
        .def("sensitivity", &sensitivity, py::arg("w"), py::arg("hz") = false, py::arg("element") = py::none(),
             manual("sensitivity(w, hz=False, element=None) -> Sensitivity\n\n"
             "The |H(jw)| sensitivity S = Re((x/H) dH/dx) of every R, C, L and G (or of the element named) at "
             "every frequency of w, from one LU factorization per frequency, the frequencies spread over the "
             "cores, as koru-analyze sensitivity gives it. Unpacks as names, S: the names ranked by the "
             "largest |S| over the band and S an array of elements x frequencies (NaN where the matrix is "
             "singular or H = 0; the reasons in notes)."))
        .def("tolerance", &tolerance, py::arg("tolerances"), py::arg("w"), py::arg("monte_carlo") = py::none(),
             py::arg("seed") = 1, py::arg("distribution") = "uniform", py::arg("hz") = false,
             manual("tolerance(tolerances, w, monte_carlo=None, seed=1, distribution=\"uniform\", hz=False) -> Tolerance\n\n"
             "How far |H(jw)|, Q and wo move with the elements' tolerances, as koru-analyze tolerance gives it. "
             "tolerances maps a kind letter (\"R\": every resistor) or an element name (\"R3\", over its kind's) "
             "to a fraction (0.01 for 1 %). The first-order worst-case and RSS bands come from the "
             "sensitivities; monte_carlo=N also solves N circuits with values drawn within their tolerances "
             "(uniform, or normal with the tolerance as three sigma), exactly, over the cores, each sample "
             "seeded by (seed, its number). A circuit without N/D has no pole bands (poles empty, the reason in "
             "notes). ValueError for an element or kind the circuit does not have."));
}

}  // namespace koru::python
