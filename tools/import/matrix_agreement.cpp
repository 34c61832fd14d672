#include "tools/import/matrix_agreement.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "analysis/rational_value.h"
#include "tools/import/matrix_response.h"

namespace koru {

using Complex = std::complex<double>;

namespace {

// N(s)/D(s) from the coefficients, reversed above |s| = 1 (rationalAt): a
// pole is infinite, no value at all is not a number.
Complex coefficientForm(const std::vector<double>& numerator, const std::vector<double>& denominator, Complex s) {
    const RationalValue<double> r = rationalAt<double>(numerator, denominator, s);
    switch (r.status) {
        case RationalStatus::ok:
        case RationalStatus::zero: return r.value;
        case RationalStatus::pole: return {HUGE_VAL, 0.0};
        default: return {NAN, NAN};
    }
}

}  // namespace

// The running product is kept as v times 2^exponent, so a long product cannot overflow midway. A
// size of 12 gives e = 4 and becomes 0.75, as 12 = 0.75 * 16.
Complex evaluateFactored(double gain, const std::vector<Root>& zeros, const std::vector<Root>& poles, Complex s) {
    Complex v = gain;
    int exponent = 0;
    auto renormalize = [&] {
        const double size = std::max(std::fabs(v.real()), std::fabs(v.imag()));
        if (size == 0 || !std::isfinite(size)) return;
        int e = 0;
        std::frexp(size, &e);
        v = {std::ldexp(v.real(), -e), std::ldexp(v.imag(), -e)};
        exponent += e;
    };
    const size_t count = std::max(zeros.size(), poles.size());
    for (size_t k = 0; k < count; ++k) {
        if (k < zeros.size()) v *= s - Complex(zeros[k].re, zeros[k].im);
        if (k < poles.size()) v /= s - Complex(poles[k].re, poles[k].im);
        renormalize();
    }
    return {std::ldexp(v.real(), exponent), std::ldexp(v.imag(), exponent)};
}

MatrixAgreement compareWithMatrix(const std::vector<double>& numerator, const std::vector<double>& denominator,
                                  const std::vector<Root>& zeros, const std::vector<Root>& poles,
                                  const MnaSystem& system, int plus, int minus, double rho,
                                  std::pair<double, double> range) {
    double lo = 0, hi = 0;
    auto include = [&](double size) {
        if (!(size > 0) || !std::isfinite(size)) return;
        lo = lo == 0 ? size : std::min(lo, size);
        hi = std::max(hi, size);
    };
    for (const auto* list : {&zeros, &poles})
        for (const Root& r : *list) include(std::hypot(r.re, r.im));
    include(range.first);
    include(range.second);
    if (hi == 0) lo = hi = rho;
    const double from = std::log10(lo) - 1, to = std::log10(hi) + 1;
    const int points = std::clamp(static_cast<int>(std::ceil((to - from) * 8)) + 1, 2, 200);
    MatrixAgreement out;
    MatrixResponse response(system, plus, minus);
    for (int k = 0; k < points; ++k) {
        // The offset 0.0317 of a step keeps the points off round values.
        const double w = std::pow(10.0, from + (to - from) * (k + 0.0317) / points);
        const Complex s(0, w);
        const MatrixResponse::Solution direct = response.solve(s);
        // Where the solution itself is not determined to a tenth of the
        // tolerance (its refinement step moved the output more than that:
        // unknowns that reach the range of denormal numbers, far above the
        // band of a long ladder), the point cannot judge the function.
        // An output within 2^-960 of nothing (1E-289) is as undetermined:
        // its unknowns' products reach the denormals, or 0.
        if (direct.solved && (std::abs(direct.output) < 0x1p-960 ||
                              std::abs(direct.correction) > 0.1 * kAgreementTolerance * std::abs(direct.output))) {
            ++out.undetermined;
            continue;
        }
        const Complex forms[] = {evaluateFactored(numerator.back(), zeros, poles, s),
                                 coefficientForm(numerator, denominator, s)};
        double disagreement[2];
        for (int f = 0; f < 2; ++f) {
            const Complex value = forms[f];
            if (!direct.solved) {
                // The matrix is singular here (a pole on the axis): the
                // function must be infinite too.
                disagreement[f] = std::isfinite(std::abs(value)) && std::abs(value) < 1e300 ? 1.0 : 0.0;
                continue;
            }
            const double scale = std::max(std::abs(direct.output), std::abs(value));
            disagreement[f] = scale == 0 ? 0.0 : std::abs(value - direct.output) / scale;
            if (!std::isfinite(disagreement[f])) disagreement[f] = 1.0;
        }
        if (++out.points == 1 || disagreement[0] > out.worst) {
            out.worst = disagreement[0];
            out.frequency = w;
        }
        if (out.points == 1 || disagreement[1] > out.coefficientWorst) {
            out.coefficientWorst = disagreement[1];
            out.coefficientFrequency = w;
        }
    }
    return out;
}

}  // namespace koru
