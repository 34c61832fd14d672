/*
 * Carries values between Python and the analyses, and sets up the error class and docstrings the
 * bindings share. A frequency list goes through numbersArgument, which checks type, shape and
 * finiteness, then frequencyArgument, which refuses negatives and adds the same values in the
 * function's units. Results return through floatArray, optionalFloat and notesList, which turn a
 * missing value into NaN or None. Two pieces of state last as long as the process: the InputError
 * class and the texts that manual stores.
 */
#include "python/module_types.h"

#include <cmath>
#include <deque>
#include <sstream>

#include <pybind11/complex.h>

#include "platform/command_line.h"
#include "rational/rational_expression.h"

namespace koru::python {

analyze::FrequencyUnits unitsOf(const Function& f, bool hz) {
    return analyze::frequencyUnits(f.input.function.params, hz);
}

// The import's reason doubles as the flag: readNetlist fills it when the circuit imports without
// N/D. The result refers into f, so f must outlive it.
const NetworkFunction& networkFunction(const Function& f, const char* what) {
    if (!f.input.noFunctionReason.empty()) {
        throw FatalError(std::string(what) + " needs N(s)/D(s), which the import did not find: " +
                         f.input.noFunctionReason +
                         " (response, bode, sensitivity and tolerance are computed from the circuit)");
    }
    return f.input.function;
}

template <typename T>
std::vector<T> numbersArgument(const py::handle& given, const char* name, bool allowEmpty) {
    const std::string n(name);
    constexpr bool complex = std::is_same_v<T, std::complex<double>>;
    const std::string what = complex ? "numbers" : "real numbers";
    // Tested before numpy sees the value, because asarray would accept a string as a single scalar
    // and the caller would read about a dtype instead.
    if (py::isinstance<py::str>(given) || py::isinstance<py::bytes>(given)) {
        throw py::type_error(n + " must be a sequence or 1-D array of " + what + ", not a string");
    }
    py::array a;
    try {
        a = py::module_::import("numpy").attr("asarray")(given);
    } catch (const py::error_already_set&) {
        throw py::type_error(n + " must be a sequence or 1-D array of " + what + ", not " +
                             std::string(py::str(given.get_type().attr("__name__"))));
    }
    const char kind = a.dtype().kind();
    // This has to precede the forced cast below, which would drop imaginary parts without an
    // error. Integers and booleans pass; complex values pass when T is complex. An empty list
    // arrives as floats and passes too.
    if (!(kind == 'f' || kind == 'i' || kind == 'u' || kind == 'b' || (complex && kind == 'c'))) {
        throw py::type_error(n + " must hold " + what + ", not values of dtype " + std::string(py::str(a.dtype())));
    }
    if (a.ndim() != 1) {
        std::string shape;
        for (py::ssize_t k = 0; k < a.ndim(); ++k) shape += (k ? ", " : "") + std::to_string(a.shape(k));
        throw py::value_error(n + " must be one-dimensional, not of shape (" + shape + (a.ndim() == 1 ? ",)" : ")"));
    }
    if (a.size() == 0 && !allowEmpty) throw py::value_error(n + " must have at least one number");
    // c_style makes the data one contiguous block, so even a strided view such as a[::2] can be
    // copied as a pointer range.
    const auto values = py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(a);
    std::vector<T> out(values.data(), values.data() + values.size());
    for (size_t k = 0; k < out.size(); ++k) {
        // The magnitude is infinite or NaN when either part of a complex number is, so one test
        // serves both types.
        if (!std::isfinite(std::abs(out[k]))) {
            throw py::value_error(n + "[" + std::to_string(k) + "] = " + std::string(py::repr(py::cast(out[k]))) +
                                  ": not a finite number");
        }
    }
    return out;
}

// The template's body is in this file, so other sources link against these two instantiations; a
// further T needs its own line here.
template std::vector<double> numbersArgument(const py::handle&, const char*, bool);
template std::vector<std::complex<double>> numbersArgument(const py::handle&, const char*, bool);

Frequencies frequencyArgument(const Function& f, const py::handle& w, bool hz, const char* name) {
    Frequencies out;
    out.units = unitsOf(f, hz);
    out.shown = numbersArgument<double>(w, name, true);
    out.values.reserve(out.shown.size());
    for (size_t k = 0; k < out.shown.size(); ++k) {
        const double v = out.shown[k];
        // NaN would slip past this comparison, but numbersArgument has already refused it.
        if (v < 0) {
            throw py::value_error(std::string(name) + "[" + std::to_string(k) + "] = " +
                                  std::string(py::repr(py::float_(v))) + ": a frequency must be at least 0");
        }
        out.values.push_back(out.units.fromShown(v));
    }
    return out;
}

py::array_t<double> floatArray(const std::vector<std::optional<double>>& values) {
    py::array_t<double> a(py::ssize_t(values.size()));
    double* p = a.mutable_data();
    for (size_t k = 0; k < values.size(); ++k) {
        p[k] = values[k].value_or(std::nan(""));
    }
    return a;
}

py::array_t<double> floatArray(const std::vector<double>& values) {
    py::array_t<double> a(py::ssize_t(values.size()));
    std::copy(values.begin(), values.end(), a.mutable_data());
    return a;
}

// The test is on presence, not on the number, so 0.0 stays 0.0.
py::object optionalFloat(const std::optional<double>& v) {
    return v ? py::object(py::float_(*v)) : py::object(py::none());
}

py::list notesList(const std::vector<analyze::Note>& notes, const analyze::FrequencyUnits& units) {
    py::list list;
    for (const analyze::Note& n : notes) {
        py::dict d;
        d["w"] = n.w ? py::object(py::float_(units.shown(*n.w))) : py::object(py::none());
        d["reason"] = n.reason;
        list.append(d);
    }
    return list;
}

const char* manual(const char* text) {
    // A deque does not move its elements on push_back, so pointers returned earlier stay valid; a
    // vector could reallocate.
    static std::deque<std::string> texts;
    std::string out, paragraph;
    auto fill = [&](const std::string& p) {
        if (!out.empty()) out += "\n\n";
        std::istringstream words(p);
        std::string word, line;
        while (words >> word) {
            // The 1 is the joining space: 70 characters plus a 5-letter word make 76 and fit, a
            // 6-letter word starts a new line.
            if (!line.empty() && line.size() + 1 + word.size() > 76) {
                out += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        out += line;
    };
    const std::string all(text);
    size_t at = 0;
    while (at <= all.size()) {
        const size_t end = std::min(all.find("\n\n", at), all.size());
        const std::string p = all.substr(at, end - at);
        if (at == 0 && p.find(" -> ") != std::string::npos && p.find('\n') == std::string::npos) {
            out += p;  // the signature line
        } else {
            fill(p);
        }
        // Skips the blank line. After the last paragraph end is the text's size, so this passes it
        // and ends the loop.
        at = end + 2;
    }
    texts.push_back(out);
    return texts.back().c_str();
}

void bindErrors(py::module_& m) {
    // Static because the translator below captures nothing and still needs the class on later
    // calls.
    static py::exception<FatalError> inputError(m, "InputError", PyExc_ValueError);
    inputError.doc() = manual(
        "An input that cannot be read: a file or folder that is missing or malformed, a netlist "
        "that does not import, a typed function that does not parse. The message is the one "
        "koru-analyze prints: the file, the line, the item and, under an expression, a caret.");
    // A wrong argument is a ValueError, a bad input an InputError (itself a
    // ValueError). UsageError is a FatalError: it is caught first.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            // Rethrowing recovers the C++ type. A type not caught here leaves the translator, and
            // pybind11 tries the next one.
            if (p) std::rethrow_exception(p);
        } catch (const UsageError& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        } catch (const FatalError& e) {
            PyErr_SetString(inputError.ptr(), e.what());
        } catch (const TypedFunctionError& e) {
            PyErr_SetString(inputError.ptr(), e.what());
        }
    });
}

}  // namespace koru::python
