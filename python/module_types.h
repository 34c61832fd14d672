// The objects of the Python module `koru` and the conversions every
// binding shares: the frequency argument, arrays with NaN for a missing
// value, the notes list.
//
// A Function holds what koru-analyze reads as its input (the network
// function, and for a Circuit its circuit), read by the same function
// (loadAnalysisInput), so a change to how koru-analyze reads an input
// reaches the module too. Every computation is a call of the same library
// function the koru-analyze command makes, with the GIL released.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "tools/analyze/analysis_input.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/frequency_units.h"

namespace koru::python {

namespace py = pybind11;

struct Function {
    virtual ~Function() = default;
    analyze::AnalysisInput input;
    // The results' notes about the function as a whole (a complement's power
    // check, say), in the function's units.
    std::vector<analyze::Note> notes;
};

// A function with its circuit: input.circuit is set. A netlist whose N/D
// the importer refused is a Circuit without N/D (input.noFunctionReason
// says why; numerator and denominator are empty).
struct Circuit : Function {};

// The network function N/D, for `what` (a method's name) that needs it;
// koru.InputError with the importer's reason where the netlist has none.
const NetworkFunction& networkFunction(const Function& f, const char* what);

// The frequencies a caller gives (`w`, in the function's units or in hertz).
struct Frequencies {
    analyze::FrequencyUnits units;
    std::vector<double> values;  // in the function's units, as the analyses take them
    std::vector<double> shown;   // as given
};

// A sequence or 1-D array of finite real (or, T = complex, complex)
// numbers; empty only when allowEmpty. TypeError for a string or anything
// that is not numbers, ValueError for another shape or a value that is not
// finite; the message names the argument.
template <typename T>
std::vector<T> numbersArgument(const py::handle& given, const char* name, bool allowEmpty);

// Reads `w`: a sequence or a 1-D array of real numbers, each finite and at
// least 0. TypeError for a string or anything that is not numbers,
// ValueError for another shape or a value out of range; the message names
// the argument.
Frequencies frequencyArgument(const Function& f, const py::handle& w, bool hz, const char* name = "w");

// The units of the function's frequencies, or hertz.
analyze::FrequencyUnits unitsOf(const Function& f, bool hz);

// A float array with NaN where a value is missing.
py::array_t<double> floatArray(const std::vector<std::optional<double>>& values);
py::array_t<double> floatArray(const std::vector<double>& values);
// None for a missing value.
py::object optionalFloat(const std::optional<double>& v);
// [{"w": w or None, "reason": text}], as koru-analyze's JSON "notes".
py::list notesList(const std::vector<analyze::Note>& notes, const analyze::FrequencyUnits& units);

// A docstring as help() shows it: each paragraph filled to 76 columns
// (a first line that is a signature, "name(...) -> T", stays one line).
// The text lives as long as the module.
const char* manual(const char* text);

// Each part of the module.
void bindErrors(py::module_& m);
void bindResults(py::module_& m);
void bindFunction(py::module_& m);
void bindCircuit(py::module_& m);
void bindReaders(py::module_& m);
void bindDesign(py::module_& m);  // where koru-design is built

}  // namespace koru::python
