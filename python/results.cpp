/*
 * Describes to Python the classes in which the analyses return their results. Nothing is computed
 * here: the structs arrive filled, and each attribute is a read-only view of one field. Beyond
 * attributes there are short reprs, and iteration where a result should unpack or act as a list.
 * Fields of one result depend on each other by position, such as the arrays that share the index
 * of `w`, so they have to be filled together and in the same order.
 */
#include "python/results.h"

#include <pybind11/complex.h>

namespace koru::python {

namespace {

// The caller's word also closes the text: count(50, "points>") gives "50 points>".
std::string count(py::ssize_t n, const char* what) { return std::to_string(n) + " " + what; }

}  // namespace

// Has to run before a method returns one of these structs, since pybind11 cannot convert a type
// that is not registered; the module calls it right after bindErrors. No class defines a
// constructor, so Python code can receive results but not create them. def_readonly keeps an
// attribute from being rebound, yet a field that is itself a Python object, such as a Criterion's
// interval list, is handed out as that same object. Longer docstrings go through manual, which
// fills them to width and keeps the text alive.
void bindResults(py::module_& m) {
    // Entry k of every array belongs to w[k], so a missing value is marked by NaN and not left
    // out, which would shift the rest. A point with |H| = 0 keeps its magnitude of 0 while its db
    // is NaN. The two phases differ by whole turns: an unwrapped -190 degrees is 170 in
    // phase_360_deg.
    py::class_<Response>(m, "Response",
                         manual("The frequency response of a function, as koru-analyze response gives it.\n\n"
                         "Every attribute but the units is an array with one entry per frequency; NaN where a "
                         "value does not exist (|H| = 0 has no decibels, phase or group delay; a pole on the "
                         "axis has nothing), the reason in `notes`."))
        .def_readonly("w", &Response::w, "The frequencies, in `frequency_unit`.")
        .def_readonly("value", &Response::value, "H(jw), complex.")
        .def_readonly("magnitude", &Response::magnitude, "|H(jw)|.")
        .def_readonly("db", &Response::db, "20 log10 |H(jw)|.")
        .def_readonly("phase_deg", &Response::phase_deg, "The phase in degrees, unwrapped.")
        .def_readonly("phase_360_deg", &Response::phase_360_deg, manual("The phase in degrees, 0 <= phase < 360."))
        .def_readonly("group_delay", &Response::group_delay,
                      manual("-d(phase)/dw, exact from the polynomials, in `delay_unit`."))
        .def_readonly("frequency_unit", &Response::frequency_unit, "\"w/wo\", \"rad/s\" or \"Hz\".")
        .def_readonly("delay_unit", &Response::delay_unit, "\"1/wo\" or \"s\".")
        .def_readonly("notes", &Response::notes, manual("[{\"w\": w, \"reason\": text}] for every missing value."))
        .def("__repr__", [](const Response& r) { return "<koru.Response: " + count(r.w.size(), "points>"); });

    // Row k of the matrix belongs to names[k], value[k] and peak[k], so a new ranking must reorder
    // all four together. S = 0.5 means that 1 % more of the element raises |H| by about 0.5 %; a
    // negative S lowers it, but the ranking ignores the sign. __iter__ yields exactly the names
    // and the matrix, and __len__ agrees with it: len() of the result is 2, not the number of
    // elements. A third item would break every caller that unpacks two.
    py::class_<Sensitivity>(m, "Sensitivity",
                            manual("The |H(jw)| sensitivity of every element at every frequency, as koru-analyze "
                            "sensitivity gives it: S = Re((x/H) dH/dx) times the file's factor, the relative "
                            "change of |H| per relative change of x.\n\n"
                            "Unpacks as `names, S = circuit.sensitivity(w)`. Rows are ranked by the largest "
                            "|S| over the band, largest first; NaN where the matrix is singular or H = 0 "
                            "(see `notes`)."))
        .def_readonly("w", &Sensitivity::w, "The frequencies, in `frequency_unit`.")
        .def_readonly("names", &Sensitivity::names, "The element names, ranked.")
        .def_readonly("value", &Sensitivity::value, "The element values, one per name.")
        .def_readonly("peak", &Sensitivity::peak, manual("The largest |S| of each element over the band."))
        .def_readonly("sensitivity", &Sensitivity::sensitivity, manual("S, an array of elements x frequencies."))
        .def_readonly("frequency_unit", &Sensitivity::frequency_unit, "\"w/wo\", \"rad/s\" or \"Hz\".")
        .def_readonly("notes", &Sensitivity::notes, manual("[{\"w\": w, \"reason\": text}] for the missing values."))
        .def("__iter__", [](const Sensitivity& s) { return py::iter(py::make_tuple(s.names, s.sensitivity)); })
        .def("__len__", [](const Sensitivity&) { return 2; })
        .def("__repr__", [](const Sensitivity& s) {
            // Rows come from the names, because len() of the object itself is 2: 12 elements at 50
            // frequencies print "12 elements x 50 points".
            return "<koru.Sensitivity: " + count(py::len(s.names), "elements x ") + count(s.w.size(), "points>");
        });

    // Named Root in Python; the C++ type called Root is the plain pair of parts that rootsArgument
    // builds. For p = -3+4j, wo = 5 and Q = 5/6, about 0.83; a real pole at -2 has wo = 2 and Q =
    // 0.5. At the origin the formula for Q is 0/0, hence None. index counts from 1, so the first
    // pole of a list has index 1 although Python finds it at 0. Both dicts are keyed by element
    // name.
    py::class_<RootResult>(m, "Root",
                           manual("A zero or pole with its Q and wo and their sensitivities, as koru-analyze roots "
                           "gives it: wo = |p|, Q = |p| / (-2 Re p); S(Q) and S(wo) per element from one adjoint "
                           "solution at the root."))
        .def_readonly("kind", &RootResult::kind, "\"zero\" or \"pole\".")
        .def_readonly("index", &RootResult::index, manual("Its number within its own list, from 1."))
        .def_readonly("value", &RootResult::value, manual("The root, complex, in the function's units."))
        .def_readonly("q", &RootResult::q, manual("Q, or None (a root at the origin, or on the axis: infinite)."))
        .def_readonly("wo", &RootResult::wo, manual("wo = |p| in the function's units, or None."))
        .def_readonly("sensitivities", &RootResult::sensitivities,
                      manual("{element: (S_q, S_wo)}, None for a value that does not exist; empty without a circuit."))
        .def_readonly("derivatives", &RootResult::derivatives, "{element: dp/dx (complex) or None}.")
        .def_readonly("note", &RootResult::note, "Why a value is missing, or \"\".")
        .def("__repr__", [](const RootResult& r) {
            // value is converted first to get Python's complex notation; q and wo are Python
            // objects already, so a missing one prints as None. The pole -3+4j with index 1 starts
            // "<koru.Root pole 1: (-3+4j)".
            return "<koru.Root " + r.kind + " " + std::to_string(r.index) + ": " +
                   std::string(py::repr(py::cast(r.value))) + ", q=" + std::string(py::repr(r.q)) +
                   ", wo=" + std::string(py::repr(r.wo)) + ">";
        });

    // The bounds run downward, from the upper to the lower, and are in 1/K, not K: from 2 to 0.5
    // covers K from 0.5 to 2. By the Nyquist criterion the closed loop's right half plane poles
    // are the open loop's plus the clockwise encirclements, so 1 open-loop pole and -1
    // encirclements, one turn counterclockwise, leave 0. Poles on the axis are counted apart, in
    // marginal.
    py::class_<Interval>(m, "Interval",
                         manual("An interval of 1/K (feedback gain K, closed loop D - K N) with its Nyquist verdict, "
                         "as koru-analyze criterion gives it."))
        .def_readonly("inv_k_from", &Interval::inv_k_from, manual("The upper bound of 1/K; None for +infinity."))
        .def_readonly("inv_k_to", &Interval::inv_k_to, manual("The lower bound of 1/K; None for -infinity."))
        .def_readonly("stable", &Interval::stable, manual("True when the closed loop is stable for every 1/K inside."))
        .def_readonly("closed_loop_rhp_poles", &Interval::closed_loop_rhp_poles,
                      manual("Closed-loop poles in the right half plane, or None when not known."))
        .def_readonly("marginal", &Interval::marginal, manual("Closed-loop poles on the axis for every 1/K inside."))
        .def_readonly("encirclements", &Interval::encirclements, "Clockwise encirclements of 1/K.")
        .def_readonly("note", &Interval::note, manual("What is unbounded or not known, or \"\"."))
        .def("__repr__", [](const Interval& i) {
            // An unbounded end prints as None. The parentheses around the choice are needed: +
            // binds tighter than ?:, so without them the joined text would become the condition.
            return "<koru.Interval 1/K from " + std::string(py::repr(i.inv_k_from)) + " to " +
                   std::string(py::repr(i.inv_k_to)) + ": " + (i.stable ? "stable" : "unstable") + ">";
        });

    // Iteration, length and indexing are passed on to the Python list in `intervals`. The index
    // goes through as an untouched object, so negative numbers, slices and IndexError behave as
    // they do for a list: criterion[0] is the interval that starts at +infinity, criterion[-1] the
    // one that reaches -infinity. With no intervals, a Criterion is false in a condition, since
    // its length is 0.
    py::class_<Criterion>(m, "Criterion",
                          manual("The Nyquist criterion over the whole frequency axis: the intervals of 1/K from "
                          "+infinity down to -infinity. Behaves as the list of its Interval objects."))
        .def_readonly("open_loop_rhp_poles", &Criterion::open_loop_rhp_poles,
                      manual("Poles of the open loop in the right half plane."))
        .def_readonly("intervals", &Criterion::intervals, "The Interval objects.")
        .def_readonly("notes", &Criterion::notes, "[{\"w\": None, \"reason\": text}].")
        .def("__iter__", [](const Criterion& c) { return py::iter(c.intervals); })
        .def("__len__", [](const Criterion& c) { return py::len(c.intervals); })
        .def("__getitem__", [](const Criterion& c, py::object i) { return c.intervals.attr("__getitem__")(i); })
        .def("__repr__", [](const Criterion& c) { return "<koru.Criterion: " + count(py::len(c.intervals), "intervals>"); });

    // K = -1 turns the closed loop D - K N into D + N, whose roots are the poles of 1/(1 + P), so
    // every margin is measured against the point -1. A crossing at P = -0.5 leaves a factor of 2,
    // about 6 dB; a unit-circle crossing at -135 degrees leaves 45 degrees. The plural attributes
    // list every margin, the singular ones pick the smallest in size whatever its sign: of 12 dB
    // and -6 dB, gain_margin is the -6 dB one.
    py::class_<Margins>(m, "Margins",
                        manual("The crossings of the Nyquist curve P(jw), 0 < w < oo, found as polynomial roots, and "
                        "the classic margins of the loop closed with K = -1, as koru-analyze margins gives "
                        "them. Items are dicts with the JSON's field names; frequencies in `frequency_unit`."))
        .def_readonly("unit_circle_crossings", &Margins::unit_circle_crossings, "[{w, phase_deg, direction}].")
        .def_readonly("real_axis_crossings", &Margins::real_axis_crossings, "[{w, value, db, pass, direction}].")
        .def_readonly("gain_margins", &Margins::gain_margins, manual("[{w, value, margin_db}], one per negative crossing."))
        .def_readonly("phase_margins", &Margins::phase_margins, "[{w, phase_deg, margin_deg}].")
        .def_readonly("gain_margin", &Margins::gain_margin, manual("{w, margin_db}, the one of least |margin_db|, or None."))
        .def_readonly("phase_margin", &Margins::phase_margin, manual("{w, margin_deg}, the one of least |margin_deg|, or None."))
        .def_readonly("vector_margin", &Margins::vector_margin, "{w, distance}: the least |1 + P(jw)|.")
        .def_readonly("value_at_zero", &Margins::value_at_zero, "P(0), or None when infinite.")
        .def_readonly("value_at_infinity", &Margins::value_at_infinity, "P(oo), or None when infinite.")
        .def_readonly("closed_loop_stable", &Margins::closed_loop_stable, "Whether 1/(1 + P) is stable.")
        .def_readonly("closed_loop_rhp_poles", &Margins::closed_loop_rhp_poles,
                      manual("Closed-loop poles in the right half plane, or None when not known."))
        .def_readonly("frequency_unit", &Margins::frequency_unit, "\"w/wo\", \"rad/s\" or \"Hz\".")
        .def_readonly("notes", &Margins::notes, manual("[{\"w\": w or None, \"reason\": text}]."))
        .def("__repr__", [](const Margins& r) {
            // Shows just the two singular margins, each as its dict, or None where the curve has
            // no such crossing.
            return "<koru.Margins gain_margin=" + std::string(py::repr(r.gain_margin)) +
                   " phase_margin=" + std::string(py::repr(r.phase_margin)) + ">";
        });

    // Two elements with S = 1 and S = -1 and 1 % tolerance each give 2 % in the worst case and
    // about 1.41 % by RSS, so the RSS band is never the wider one. Both are first-order, while the
    // Monte Carlo circuits are solved exactly, so mc_min_db or mc_max_db may fall outside the
    // worst-case band. To learn whether a Monte Carlo run was made, test monte_carlo for None; NaN
    // in an mc_ array can also mean a missing value at that frequency.
    py::class_<Tolerance>(m, "Tolerance",
                          manual("The tolerance band of |H(jw)| in dB, as koru-analyze tolerance gives it: the "
                          "first-order worst case (sum |S| t) and RSS (sqrt(sum (S t)^2)) bands and, with "
                          "monte_carlo=N, the percentiles and envelope of N circuits solved exactly. Each "
                          "band is an array, one entry per frequency (NaN where missing; the mc_ arrays are "
                          "all NaN without a Monte Carlo run)."))
        .def_readonly("w", &Tolerance::w, "The frequencies, in `frequency_unit`.")
        .def_readonly("db", &Tolerance::db, "The nominal |H| in dB.")
        .def_readonly("worst_low_db", &Tolerance::worst_low_db, manual("The lower edge of the worst-case band."))
        .def_readonly("worst_high_db", &Tolerance::worst_high_db, manual("The upper edge of the worst-case band."))
        .def_readonly("rss_low_db", &Tolerance::rss_low_db, "The lower edge of the RSS band.")
        .def_readonly("rss_high_db", &Tolerance::rss_high_db, "The upper edge of the RSS band.")
        .def_readonly("mc_p1_db", &Tolerance::mc_p1_db, "The Monte Carlo 1 % percentile.")
        .def_readonly("mc_p50_db", &Tolerance::mc_p50_db, "The Monte Carlo median.")
        .def_readonly("mc_p99_db", &Tolerance::mc_p99_db, "The Monte Carlo 99 % percentile.")
        .def_readonly("mc_min_db", &Tolerance::mc_min_db, "The least Monte Carlo value.")
        .def_readonly("mc_max_db", &Tolerance::mc_max_db, "The largest Monte Carlo value.")
        .def_readonly("distribution", &Tolerance::distribution, manual("The distribution and methods, as a sentence."))
        .def_readonly("tolerances", &Tolerance::tolerances, manual("{element: tolerance} of every element with one."))
        .def_readonly("poles", &Tolerance::poles, manual("[{re, im, q, wo, q_worst, q_rss, wo_worst, wo_rss}]."))
        .def_readonly("monte_carlo", &Tolerance::monte_carlo, manual("{samples, seed, distribution}, or None."))
        .def_readonly("frequency_unit", &Tolerance::frequency_unit, "\"w/wo\", \"rad/s\" or \"Hz\".")
        .def_readonly("notes", &Tolerance::notes, manual("[{\"w\": w or None, \"reason\": text}]."))
        .def("__repr__", [](const Tolerance& t) { return "<koru.Tolerance: " + count(t.w.size(), "points>"); });
}

}  // namespace koru::python
