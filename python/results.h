// The result objects of the module: plain holders of arrays, numbers and
// dicts named as the fields of koru-analyze's JSON. A missing value is None
// (a scalar) or NaN (in a float array); the reason is in `notes`.
#pragma once

#include <string>

#include "python/module_types.h"

namespace koru::python {

// Function.bode: koru-analyze response.
struct Response {
    py::array_t<double> w;
    py::array_t<std::complex<double>> value;  // H(jw)
    py::array_t<double> magnitude, db, phase_deg, phase_360_deg, group_delay;
    std::string frequency_unit, delay_unit;
    py::list notes;
};

// Circuit.sensitivity: koru-analyze sensitivity. Unpacks as (names, sensitivity).
struct Sensitivity {
    py::array_t<double> w;
    py::list names;                   // ranked
    py::array_t<double> value;        // the element values
    py::array_t<double> peak;         // largest |S| over the band
    py::array_t<double> sensitivity;  // elements x frequencies
    std::string frequency_unit;
    py::list notes;
};

// One zero or pole of Function.roots: koru-analyze roots.
struct RootResult {
    std::string kind;  // "zero" or "pole"
    int index = 0;     // within its own list, from 1
    std::complex<double> value;
    py::object q, wo;
    py::dict sensitivities;  // {element: (S_q, S_wo)}
    py::dict derivatives;    // {element: dp/dx}
    std::string note;
};

// One interval of 1/K of Function.criterion: koru-analyze criterion.
struct Interval {
    py::object inv_k_from, inv_k_to;  // None: +infinity, -infinity
    bool stable = false;
    py::object closed_loop_rhp_poles;
    bool marginal = false;
    int encirclements = 0;
    std::string note;
};

// Function.criterion: behaves as the list of its intervals.
struct Criterion {
    int open_loop_rhp_poles = 0;
    py::list intervals;
    py::list notes;
};

// Function.margins: koru-analyze margins.
struct Margins {
    py::list unit_circle_crossings, real_axis_crossings, gain_margins, phase_margins;
    py::object gain_margin, phase_margin;
    py::dict vector_margin;
    py::object value_at_zero, value_at_infinity;
    bool closed_loop_stable = false;
    py::object closed_loop_rhp_poles;
    std::string frequency_unit;
    py::list notes;
};

// Circuit.tolerance: koru-analyze tolerance.
struct Tolerance {
    py::array_t<double> w, db, worst_low_db, worst_high_db, rss_low_db, rss_high_db;
    py::array_t<double> mc_p1_db, mc_p50_db, mc_p99_db, mc_min_db, mc_max_db;
    std::string distribution;
    py::dict tolerances;  // {element: tolerance}
    py::list poles;
    py::object monte_carlo;
    std::string frequency_unit;
    py::list notes;
};

}  // namespace koru::python
