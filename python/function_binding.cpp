// koru.Function: a network function H(s) = N(s)/D(s) and the analyses of
// koru-analyze that need no circuit: response, margins, criterion,
// complement, roots (Q and wo); and write_folder.
#include <cmath>
#include <filesystem>

#include <pybind11/complex.h>
#include <pybind11/stl.h>

#include "analysis/frequency_response.h"
#include "analysis/root_sensitivity.h"
#include "python/results.h"
#include "tools/analyze/analyze_options.h"
#include "tools/analyze/element_choice.h"
#include "tools/analyze/loop_results.h"
#include "tools/import/import_files.h"

namespace koru::python {

namespace {

using analyze::FrequencyUnits;
using analyze::Note;

// Coefficients are stored lowest power first, while numpy's polynomial convention is the reverse:
// s^2 + 5s + 6 is held as {6, 5, 1} and comes out as [1, 5, 6]. The array is a new copy, so
// changing it in Python leaves the function as it was.
py::array_t<double> highestFirst(const std::vector<double>& ascending) {
    py::array_t<double> a(py::ssize_t(ascending.size()));
    std::copy(ascending.rbegin(), ascending.rend(), a.mutable_data());
    return a;
}

// Copies the roots in their stored order into a new complex array. No roots give an array of
// length 0, not None.
py::array_t<std::complex<double>> complexArray(const std::vector<Root>& roots) {
    py::array_t<std::complex<double>> a(py::ssize_t(roots.size()));
    std::complex<double>* p = a.mutable_data();
    for (size_t k = 0; k < roots.size(); ++k) p[k] = {roots[k].re, roots[k].im};
    return a;
}

// The computation shared by response and bode. It runs without the GIL, which is possible because
// frequencyArgument has already turned the Python argument into plain C++ values. Callers must do
// that conversion first.
FrequencyResponse computedResponse(const Function& f, const Frequencies& w) {
    py::gil_scoped_release released;
    return analyze::inputResponse(f.input, w.values);
}

// Gives H(jw) alone, without the reasons for missing values. The units matter only on the way in,
// through frequencyArgument, since H itself is not converted.
py::array_t<std::complex<double>> response(const Function& f, const py::object& w, bool hz) {
    const Frequencies freq = frequencyArgument(f, w, hz);
    const FrequencyResponse r = computedResponse(f, freq);
    py::array_t<std::complex<double>> h(py::ssize_t(r.points.size()));
    std::complex<double>* p = h.mutable_data();
    const double nan = std::nan("");
    // A point without a value becomes NaN in both parts instead of being dropped, so h[k] still
    // belongs to the k-th frequency asked for.
    for (size_t k = 0; k < r.points.size(); ++k) p[k] = r.points[k].value.value_or(std::complex<double>(nan, nan));
    return h;
}

// Computes on freq.values but reports freq.shown, the same frequencies as the caller expressed
// them. Every column gets exactly one entry per point, a missing one being pushed as nullopt, so
// all the arrays share one index.
Response bode(const Function& f, const py::object& w, bool hz) {
    const Frequencies freq = frequencyArgument(f, w, hz);
    const FrequencyResponse r = computedResponse(f, freq);
    const FrequencyUnits& u = freq.units;
    Response out;
    out.w = floatArray(freq.shown);
    std::vector<std::optional<double>> magnitude, db, phase, phase360, delay;
    std::vector<Note> notes;
    out.value = py::array_t<std::complex<double>>(py::ssize_t(r.points.size()));
    std::complex<double>* value = out.value.mutable_data();
    const double nan = std::nan("");
    for (size_t k = 0; k < r.points.size(); ++k) {
        const ResponsePoint& p = r.points[k];
        value[k] = p.value.value_or(std::complex<double>(nan, nan));
        magnitude.push_back(p.magnitude);
        db.push_back(p.db);
        phase.push_back(p.phaseDeg);
        phase360.push_back(p.phase360);
        // The delay is a time and is converted by shownDelay, not by the factor for frequencies.
        // An absent delay must be caught first, because there is nothing to dereference.
        delay.push_back(p.groupDelay ? std::optional<double>(u.shownDelay(*p.groupDelay)) : std::nullopt);
        // The note carries p.w as computed, not the shown frequency. notesList receives the units
        // together with the notes for that reason.
        if (!p.note.empty()) notes.push_back({p.w, p.note});
    }
    out.magnitude = floatArray(magnitude);
    out.db = floatArray(db);
    out.phase_deg = floatArray(phase);
    out.phase_360_deg = floatArray(phase360);
    out.group_delay = floatArray(delay);
    out.frequency_unit = u.unit;
    out.delay_unit = u.delayUnit;
    out.notes = notesList(notes, u);
    return out;
}

// Builds one result dict from name and value pairs. The dict takes its own references, so the
// temporaries in the braces may die after the call. It creates Python objects and needs the GIL.
py::dict crossingDict(std::initializer_list<std::pair<const char*, py::object>> items) {
    py::dict d;
    for (const auto& [k, v] : items) d[k] = v;
    return d;
}

// Works in two stages: computeMargins fills a C++ result without the GIL, then everything is
// copied into Python dicts with it held. Frequencies are converted to the chosen unit only in the
// second stage, so hz changes what is shown and not what is computed.
Margins margins(const Function& f, bool hz) {
    const NetworkFunction& fn = networkFunction(f, "margins");
    analyze::MarginsResult r;
    {
        py::gil_scoped_release released;
        r = analyze::computeMargins(fn);
    }
    const FrequencyUnits u = unitsOf(f, hz);
    // A frequency that is not finite has no useful number in either unit and is given as None.
    // Only the vector margin goes through this, the crossings being converted directly.
    auto shownW = [&](double w) { return std::isfinite(w) ? py::object(py::float_(u.shown(w))) : py::object(py::none()); };
    // Infinity and NaN become None, so Python code can test for a missing value with "is None".
    auto finite = [](double v) { return std::isfinite(v) ? py::object(py::float_(v)) : py::object(py::none()); };
    Margins out;
    for (const UnitCircleCrossing& c : r.crossings.unitCircle) {
        out.unit_circle_crossings.append(crossingDict(
            {{"w", py::float_(u.shown(c.w))}, {"phase_deg", py::float_(c.phaseDeg)}, {"direction", py::int_(c.direction)}}));
    }
    // Unlike the unit circle, where the magnitude is 1 by definition, a crossing of the real axis
    // has a value of its own. That value may not be finite and its decibels may not exist, so both
    // can be None.
    for (const RealAxisCrossing& c : r.crossings.realAxis) {
        out.real_axis_crossings.append(crossingDict({{"w", py::float_(u.shown(c.w))},
                                                     {"value", finite(c.value)},
                                                     {"db", optionalFloat(analyze::crossingDecibels(c.value))},
                                                     {"pass", py::str(analyze::axisPassName(c.kind))},
                                                     {"direction", py::int_(c.direction)}}));
    }
    for (const GainMargin& g : r.margins.gain) {
        out.gain_margins.append(crossingDict(
            {{"w", py::float_(u.shown(g.w))}, {"value", py::float_(g.value)}, {"margin_db", py::float_(g.marginDb)}}));
    }
    for (const PhaseMargin& p : r.margins.phase) {
        out.phase_margins.append(crossingDict({{"w", py::float_(u.shown(p.w))},
                                               {"phase_deg", py::float_(p.phaseDeg)},
                                               {"margin_deg", py::float_(p.marginDeg)}}));
    }
    // The nearest margins are pointers, null when the loop has no margin of that kind, which
    // Python sees as None. Their numbers are copied into a dict here, while r is still alive. The
    // lists above keep all the margins.
    const GainMargin* g = nearestGainMargin(r.margins);
    out.gain_margin = g ? py::object(crossingDict({{"w", py::float_(u.shown(g->w))}, {"margin_db", py::float_(g->marginDb)}}))
                        : py::object(py::none());
    const PhaseMargin* p = nearestPhaseMargin(r.margins);
    out.phase_margin = p ? py::object(crossingDict({{"w", py::float_(u.shown(p->w))}, {"margin_deg", py::float_(p->marginDeg)}}))
                         : py::object(py::none());
    out.vector_margin = crossingDict({{"w", shownW(r.margins.vector.w)}, {"distance", py::float_(r.margins.vector.distance)}});
    out.value_at_zero = finite(r.crossings.valueAtZero);
    out.value_at_infinity = finite(r.crossings.valueAtInfinity);
    out.closed_loop_stable = r.margins.closedLoopStable;
    // A negative count means that none is known. It becomes None and not 0, because 0 is a real
    // answer: no closed-loop poles in the right half-plane.
    out.closed_loop_rhp_poles =
        r.margins.closedLoopRhpPoles >= 0 ? py::object(py::int_(r.margins.closedLoopRhpPoles)) : py::object(py::none());
    out.frequency_unit = u.unit;
    out.notes = notesList(r.notes, u);
    return out;
}

// Copies the Nyquist intervals of 1/K into Python objects, keeping the order in which
// nyquistIntervals gives them. The arithmetic needs only the two polynomials and runs without the
// GIL.
Criterion criterion(const Function& f) {
    const NetworkFunction& fn = networkFunction(f, "criterion");
    LoopCriterion c;
    {
        py::gil_scoped_release released;
        c = nyquistIntervals(fn.numerator, fn.denominator);
    }
    // An infinite end of an interval becomes None. As the intervals run from +infinity down to
    // -infinity, None as inv_k_from stands for +infinity and None as inv_k_to for -infinity.
    auto bound = [](double v) { return std::isfinite(v) ? py::object(py::float_(v)) : py::object(py::none()); };
    Criterion out;
    out.open_loop_rhp_poles = c.openLoopRhpPoles;
    std::vector<Note> notes;
    for (size_t k = 0; k < c.intervals.size(); ++k) {
        const CriterionInterval& i = c.intervals[k];
        Interval iv;
        iv.inv_k_from = bound(i.invKFrom);
        iv.inv_k_to = bound(i.invKTo);
        iv.stable = i.stable;
        iv.closed_loop_rhp_poles = i.closedLoopRhpPoles >= 0 ? py::object(py::int_(i.closedLoopRhpPoles)) : py::object(py::none());
        iv.marginal = i.marginal;
        iv.encirclements = i.encirclements;
        iv.note = analyze::criterionIntervalNote(i);
        // Notes are numbered from 1, so intervals[0] is "interval 1". They carry no frequency,
        // since they belong to a range of 1/K. This must come before iv is moved into the list
        // below, which empties its note.
        if (!iv.note.empty()) notes.push_back({std::nullopt, "interval " + std::to_string(k + 1) + ": " + iv.note});
        out.intervals.append(py::cast(std::move(iv)));
    }
    // Nothing in this result is a frequency, so there is no hz argument and the function's own
    // unit will do.
    out.notes = notesList(notes, unitsOf(f, false));
    return out;
}

// Makes a new Function and leaves f unchanged. The result has N/D, a label and notes but no
// circuit, whatever f had, so its roots come without element sensitivities.
std::shared_ptr<Function> complement(const Function& f, const std::string& type) {
    // Checked before N/D is asked for, so a wrong type raises ValueError even for a function
    // without N/D. Past this point anything but "low" means "high".
    if (type != "low" && type != "high") {
        throw py::value_error("type must be \"low\" or \"high\", not \"" + type + "\"");
    }
    const NetworkFunction& h = networkFunction(f, "complement");
    analyze::ComplementResult r;
    {
        py::gil_scoped_release released;
        r = analyze::computeComplement(h, type == "low" ? FunctionType::lowPass : FunctionType::highPass,
                                       f.input.label);
    }
    const ComplementComputation& c = r.computation;
    // Only a failed computation raises, with the first note as its message, so a failed result
    // must carry at least one note. Other notes do not stop the call and travel with the result.
    if (c.failed()) throw FatalError(f.input.label + ": " + r.notes.front().reason);
    // Only the first degree + 1 coefficients of c belong to the polynomial: degree 2 copies c[0],
    // c[1] and c[2].
    std::vector<double> numerator(c.numerator.c.begin(), c.numerator.c.begin() + c.numerator.degree + 1);
    auto out = std::make_shared<Function>();
    // Replaces the whole of input.function, its params included, so the normalizing frequency has
    // to be set after this and not before.
    out->input.function = writeBackDualfn(h, numerator, c.selected);
    // The complement keeps the frequency unit of H (dualfn's file sets the
    // normalizing frequency to 1).
    out->input.function.params[BlockEntry::NormalizingFrequency] = h.params[BlockEntry::NormalizingFrequency];
    out->input.label = f.input.label + " complement (" + type + ")";
    out->input.noCircuitReason = "a complement has no circuit, so no element sensitivities";
    out->notes = r.notes;
    return out;
}

// Chooses the elements for roots. Without a circuit, naming an element is an error that gives the
// reason, but naming none is fine and returns an empty list, so zeros and poles still get their Q
// and wo.
std::vector<int> chosen(const Function& f, const std::optional<std::string>& element) {
    if (!f.input.circuit) {
        if (element) throw py::value_error("element: " + f.input.noCircuitReason);
        return {};
    }
    analyze::AnalyzeOptions o;
    // The other options keep their defaults. An absent element is passed on as such, and
    // chosenElements decides what that selects.
    o.element = element;
    return analyze::chosenElements(o, *f.input.circuit);
}

// Computes all rows in one call without the GIL, then converts them one by one. The choice of
// elements comes first, so a bad element name fails before any computing.
py::list roots(const Function& f, bool hz, const std::optional<std::string>& element) {
    const NetworkFunction& fn = networkFunction(f, "roots");
    // Points into f, which outlives the call, and is null without a circuit.
    const CircuitModel* model = f.input.circuit ? &*f.input.circuit : nullptr;
    const std::vector<int> elements = chosen(f, element);
    RootSensitivities r;
    {
        py::gil_scoped_release released;
        r = computeRootSensitivities(model, fn.zeros, fn.poles, elements);
    }
    const FrequencyUnits u = unitsOf(f, hz);
    py::list out;
    // Zeros and poles are numbered separately, each from 1: rows zero, zero, pole get the indexes
    // 1, 2, 1.
    int zeros = 0, poles = 0;
    for (const RootSensitivityRow& row : r.rows) {
        RootResult root;
        root.kind = row.kind == RootKind::zero ? "zero" : "pole";
        root.index = row.kind == RootKind::zero ? ++zeros : ++poles;
        // A root has the unit of a frequency, so both parts are scaled by the same conversion, and
        // wo below likewise. Q is a ratio and stays as it is.
        root.value = {u.shown(row.root.re), u.shown(row.root.im)};
        root.q = optionalFloat(row.q);
        root.wo = optionalFloat(row.wo ? std::optional<double>(u.shown(*row.wo)) : std::nullopt);
        // The body dereferences model, which is null without a circuit. It relies on rows having
        // no sensitivities then, chosen having returned no elements.
        for (const RootElementSensitivity& s : row.sensitivities) {
            const std::string& name = analyze::elementName(*model, s.element);
            root.sensitivities[py::str(name)] = py::make_tuple(optionalFloat(s.q), optionalFloat(s.wo));
            root.derivatives[py::str(name)] = s.derivative ? py::cast(*s.derivative) : py::object(py::none());
        }
        root.note = row.note;
        out.append(py::cast(std::move(root)));
    }
    return out;
}

// Writes the function in the form that read_folder takes. Failures are collected as text while the
// GIL is released and raised as OSError at the end.
void writeFolder(const Function& f, const py::object& folder) {
    // Comes before any work on the disk, so a function without N/D leaves no empty folder behind.
    const NetworkFunction& fn = networkFunction(f, "write_folder");
    const std::filesystem::path path(py::str(py::module_::import("os").attr("fspath")(folder)).cast<std::string>());
    // Declared outside the block because they are set without the GIL and read after it is back.
    std::string error;
    bool written = false;
    {
        py::gil_scoped_release released;
        std::error_code ec;
        // create_directories also makes missing parents, and it sets ec afresh. After this line ec
        // therefore tells whether the folder can be used, whichever branch was taken. The
        // overloads with ec report failure without throwing.
        if (!std::filesystem::is_directory(path, ec)) std::filesystem::create_directories(path, ec);
        if (ec) {
            error = path.string() + ": the folder cannot be made: " + ec.message();
        } else {
            // A null matrix pointer means that there is no MATRIX.DAT to write, only the data
            // file.
            const auto files = dataFolderFiles(fn, f.input.matrix ? &*f.input.matrix : nullptr, path);
            written = writeFilesTogether(files, &error);
        }
    }
    if (!written) {
        // Setting a Python error needs the GIL, hence after the block. error_already_set picks up
        // the pending error, so the two lines must stay in this order.
        PyErr_SetString(PyExc_OSError, error.c_str());
        throw py::error_already_set();
    }
}

}  // namespace

// Registers Function with a shared_ptr holder, which lets complement and Design.function hand over
// objects that C++ also holds. No constructor is bound, so Python gets instances only from koru's
// own functions. The properties that need N/D go through networkFunction with their own name,
// while title, label, notes and repr read the input directly and work without N/D.
void bindFunction(py::module_& m) {
    py::class_<Function, std::shared_ptr<Function>>(
        m, "Function",
        manual("A network function H(s) = N(s)/D(s), as the suite's DATAFILE.DAT holds it.\n\n"
        "Made by koru.tf, koru.zpk, koru.read_folder (a folder without MATRIX.DAT) or "
        "Function.complement. Frequencies are in the function's unit (`frequency_unit`: multiples "
        "of wo for a normalized function, rad/s otherwise) unless a method is given hz=True. "
        "Coefficients are numpy arrays, highest power first. A netlist whose N/D the import refuses is a "
        "Circuit without N/D: what needs N/D (numerator, denominator, zeros, poles, gain, margins, criterion, "
        "complement, roots, write_folder) raises koru.InputError with the import's reason."))
        .def_property_readonly("title", [](const Function& f) { return f.input.function.title; }, "The title.")
        .def_property_readonly("label", [](const Function& f) { return f.input.label; },
                               manual("What the function was read from, as koru-analyze names its input."))
        .def_property_readonly("numerator", [](const Function& f) { return highestFirst(networkFunction(f, "numerator").numerator); },
                               manual("The coefficients of N(s), highest power first."))
        .def_property_readonly("denominator",
                               [](const Function& f) { return highestFirst(networkFunction(f, "denominator").denominator); },
                               manual("The coefficients of D(s), highest power first."))
        .def_property_readonly("zeros", [](const Function& f) { return complexArray(networkFunction(f, "zeros").zeros); },
                               manual("The zeros of N(s) as the file lists them (complex)."))
        .def_property_readonly("poles", [](const Function& f) { return complexArray(networkFunction(f, "poles").poles); },
                               manual("The zeros of D(s) as the file lists them (complex)."))
        .def_property_readonly(
            "gain",
            [](const Function& f) {
                const NetworkFunction& fn = networkFunction(f, "gain");
                // With the lowest power first, back() is the leading coefficient: N = 2s + 4 and D
                // = 4s^2 + s + 1 give 2 / 4 = 0.5.
                return fn.numerator.back() / fn.denominator.back();
            },
            manual("k of H(s) = k prod(s - z) / prod(s - p): the ratio of the leading coefficients."))
        .def_property_readonly("frequency_unit", [](const Function& f) { return unitsOf(f, false).unit; },
                               manual("\"w/wo\" (normalized: w = 1 is wo = 2 pi f0) or \"rad/s\"."))
        .def_property_readonly("hertz_per_unit", [](const Function& f) { return unitsOf(f, false).hertzPerUnit; },
                               "f in Hz = w * hertz_per_unit.")
        .def_property_readonly(
            "notes",
            [](const Function& f) {
                // Works on a copy, since the reasons are appended at every read and would pile up
                // in f.notes otherwise.
                std::vector<Note> notes = f.notes;
                if (!f.input.circuit && !f.input.noCircuitReason.empty()) notes.push_back({std::nullopt, f.input.noCircuitReason});
                if (!f.input.noFunctionReason.empty()) notes.push_back({std::nullopt, "no N/D: " + f.input.noFunctionReason});
                return notesList(notes, unitsOf(f, false));
            },
            manual("Notes on the function as made, [{w, reason}]: a complement's power check, why there is no "
                   "circuit (and so no element sensitivities in roots), why a netlist has no N/D."))
        .def("response", &response, py::arg("w"), py::arg("hz") = false,
             manual("response(w, hz=False) -> numpy.ndarray of complex\n\n"
             "H(jw) at every frequency of w (a sequence or 1-D array of frequencies of at least 0, in the "
             "function's unit, or in hertz with hz=True). NaN + NaN j where H has no value (a pole on the "
             "axis); Function.bode gives the reasons."))
        .def("bode", &bode, py::arg("w"), py::arg("hz") = false,
             manual("bode(w, hz=False) -> Response\n\n"
             "The frequency response as koru-analyze response gives it: magnitude, db, phase_deg "
             "(unwrapped), phase_360_deg and group_delay, one array entry per frequency, NaN where a value "
             "does not exist and the reason in notes."))
        .def("margins", &margins, py::arg("hz") = false,
             manual("margins(hz=False) -> Margins\n\n"
             "Every crossing of the unit circle and of the real axis by P(jw) over the whole axis "
             "0 < w < oo (polynomial roots, not a grid), the gain and phase margins of the loop closed with "
             "K = -1, and the vector margin, as koru-analyze margins gives them."))
        .def("criterion", &criterion,
             manual("criterion() -> Criterion\n\n"
             "The intervals of 1/K (feedback gain K, closed-loop polynomial D - K N) with their Nyquist "
             "verdicts and closed-loop right-half-plane poles, from +infinity down to -infinity, as "
             "koru-analyze criterion gives them. The result iterates as a list of Interval."))
        .def("complement", &complement, py::arg("type"),
             manual("complement(type) -> Function\n\n"
             "The complementary function Hc = Nc/D with |Hc(jw)|^2 + |H(jw)|^2 = 1 of a \"high\" or "
             "\"low\" pass function, as koru-analyze complement --type computes it (and dualfn). Raises "
             "koru.InputError when its zeros cannot be found or the degree is beyond 10; a power check "
             "that misses, or |H| above 1, is in the result's notes."))
        .def("roots", &roots, py::arg("hz") = false, py::arg("element") = py::none(),
             manual("roots(hz=False, element=None) -> list[Root]\n\n"
             "Every zero and pole with its Q and wo and, for a Circuit, their sensitivities to every element "
             "(or to the one named), as koru-analyze roots gives them."))
        .def("write_folder", &writeFolder, py::arg("folder"),
             manual("write_folder(folder) -> None\n\n"
             "Writes DATAFILE.DAT (and, for a Circuit, MATRIX.DAT) into folder, made when missing, for "
             "tolscan, loopcheck and dualfn. The files are written together or not at all: each goes to a "
             "temporary file first and replaces its target only when all are complete. Raises OSError "
             "naming the file that could not be written."))
        .def("__repr__", [](const py::object& self) {
            // Takes the Python object and not just the C++ reference, so that the name printed is
            // that of the object's actual class, including a derived one.
            const Function& f = self.cast<const Function&>();
            const NetworkFunction& fn = f.input.function;
            // The degree is the number of coefficients less one, so sizes 2 and 3 give "degree
            // 1/2". The reason is tested first because size() is unsigned: for an empty
            // polynomial, size() - 1 would wrap round to a huge number.
            const std::string shown = f.input.noFunctionReason.empty()
                                          ? "degree " + std::to_string(fn.numerator.size() - 1) + "/" +
                                                std::to_string(fn.denominator.size() - 1)
                                          : "no N/D";
            // The repr of the title adds the quotes and escapes any special characters, which
            // keeps the text on one line.
            return "<koru." + std::string(py::str(self.get_type().attr("__name__"))) + " " +
                   std::string(py::repr(py::str(fn.title))) + ": " + shown + ">";
        });
}

}  // namespace koru::python
