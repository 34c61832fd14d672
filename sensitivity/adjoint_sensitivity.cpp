#include "sensitivity/adjoint_sensitivity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace koru {

namespace {

bool finite(Complex32 z) { return std::isfinite(z.re) && std::isfinite(z.im); }

}  // namespace

std::optional<float> sensitivityAt(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                   const DerivativeStamp& stamp, float factor, float w,
                                   SensitivityWorkspace& work) {
    const auto evaluation = evaluateAt(matrix, table, stamp, {0.0f, w}, false, work);
    if (!evaluation) return std::nullopt;
    Complex32 h = evaluation->response;
    Complex32 t = evaluation->derivative;
    if (!finite(h) || !finite(t)) return std::nullopt;
    float norm = h.re * h.re + h.im * h.im;
    if (norm < std::numeric_limits<float>::min()) {
        // |H|^2 underflows (|H| below about 1E-19) although H does not: T
        // and H are scaled by the same power of two, which leaves T/H as it
        // is, until the larger part of H is near 1.
        int exponent = 0;
        std::frexp(std::max(std::fabs(h.re), std::fabs(h.im)), &exponent);
        if (h.re == 0.0f && h.im == 0.0f) return std::nullopt;
        h = {std::ldexp(h.re, -exponent), std::ldexp(h.im, -exponent)};
        t = {std::ldexp(t.re, -exponent), std::ldexp(t.im, -exponent)};
        if (!finite(t)) return std::nullopt;
        norm = h.re * h.re + h.im * h.im;
    }
    const float rRe = h.re / norm;
    const float rIm = -h.im / norm;
    const float value = (t.re * rRe - t.im * rIm) * stamp.elementValue * factor;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<Complex32> rootDerivative(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                        const DerivativeStamp& stamp, Root p,
                                        SensitivityWorkspace& work) {
    Complex32 s{static_cast<float>(p.re), static_cast<float>(p.im)};
    auto evaluation = evaluateAt(matrix, table, stamp, s, true, work);
    // A root given exactly in single precision makes Y(p) exactly singular.
    // The derivative is the limit of -T/D at p, so it is taken a few units
    // in the last place away, on the larger part, where Y(s) can be inverted.
    float& part = std::fabs(s.im) > std::fabs(s.re) ? s.im : s.re;
    const float exact = part;
    for (int ulps = 1; !evaluation && ulps <= 64 && exact != 0.0f; ulps *= 4) {
        part = exact;
        for (int k = 0; k < ulps; ++k) part = std::nextafter(part, 2 * part);
        evaluation = evaluateAt(matrix, table, stamp, s, true, work);
    }
    if (!evaluation) return std::nullopt;
    const Complex32 t = evaluation->derivative;
    Complex32 d = evaluation->frequencyDerivative;
    constexpr float kLimit = 1E+19f;
    constexpr float kFloor = 1E-19f;
    if (d.re > kLimit) d.re = kLimit;
    if (d.im > kLimit) d.im = kLimit;
    if (d.re < -kLimit) d.re = -kLimit;
    if (d.im < -kLimit) d.im = -kLimit;
    if (d.re == 0.0f) d.re = kFloor;
    if (d.im == 0.0f) d.im = kFloor;
    // -T / D formed as -T * conj(D) / |D|^2.
    const float norm = d.re * d.re + d.im * d.im;
    if (norm == 0.0f || !finite(t)) return std::nullopt;
    const Complex32 result{-(t.re * d.re + t.im * d.im) / norm,
                           -(t.im * d.re - t.re * d.im) / norm};
    if (!finite(result)) return std::nullopt;
    return result;
}

std::optional<float> sensitivityAt(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                   const DerivativeStamp& stamp, float factor, float w) {
    SensitivityWorkspace work(matrix.matrixSize);
    return sensitivityAt(matrix, table, stamp, factor, w, work);
}

std::optional<Complex32> rootDerivative(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                        const DerivativeStamp& stamp, Root p) {
    SensitivityWorkspace work(matrix.matrixSize);
    return rootDerivative(matrix, table, stamp, p, work);
}

}  // namespace koru
