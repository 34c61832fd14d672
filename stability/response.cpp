#include "stability/response.h"

#include <cmath>

namespace koru {

namespace {

// The value of a polynomial at s = jx. The real part is a single-precision
// variable, the imaginary part a double, as in the original evaluation.
struct AxisValue {
    float re = 0;
    double im = 0;
};

AxisValue hornerOnAxis(const std::vector<double>& coefficients, float x) {
    AxisValue acc;
    if (coefficients.empty()) {
        return acc;  // no coefficients: the zero polynomial
    }
    const double xd = x;
    acc.re = static_cast<float>(coefficients.back());
    for (size_t k = coefficients.size() - 1; k >= 1; --k) {
        const double oldRe = acc.re;
        acc.re = static_cast<float>(-acc.im * xd + coefficients[k - 1]);
        acc.im = oldRe * xd;
    }
    return acc;
}

// Argument in degrees: 90 x sign(im) on the imaginary axis (0 at the origin),
// otherwise arctan(im/re) x 57.295779, plus 180 in the left half plane.
double argumentOf(const AxisValue& v) {
    if (v.re == 0) {
        return v.im > 0 ? 90.0 : (v.im < 0 ? -90.0 : 0.0);
    }
    const double a = std::atan(v.im / v.re) * degreesPerRadian;
    return v.re > 0 ? a : a + 180.0;
}

float normalizedPhase(float phase) {
    while (phase < 0) {
        phase = phase + 360.0f;
    }
    while (phase >= 360.0f) {
        phase = phase - 360.0f;
    }
    return phase;
}

}  // namespace

Response evaluateResponse(const NetworkFunction& fn, float x) {
    const AxisValue d = hornerOnAxis(fn.denominator, x);
    const AxisValue n = hornerOnAxis(fn.numerator, x);

    const double dre = d.re;
    const double nre = n.re;
    const double numSquare = nre * nre + n.im * n.im;
    const double denSquare = dre * dre + d.im * d.im;

    Response out;
    out.phase = static_cast<float>(argumentOf(n) - argumentOf(d));
    if (!std::isfinite(out.phase)) {
        // Only overflowing coefficients or frequencies get here.
        out.phase = 0;
        out.magnitude = infinityMark;
        out.mark = ResponseMark::undefined;
        return out;
    }
    out.phase = normalizedPhase(out.phase);

    if (denSquare == 0) {
        // A pole on the frequency axis (or 0/0 from a common factor).
        out.magnitude = infinityMark;
        out.mark = numSquare == 0 ? ResponseMark::undefined : ResponseMark::infinite;
        return out;
    }
    const double magnitude = std::sqrt(numSquare / denSquare);
    if (std::isnan(magnitude)) {
        out.magnitude = infinityMark;
        out.mark = ResponseMark::undefined;
        return out;
    }
    out.magnitude = static_cast<float>(magnitude);
    out.mark = markOf(out.magnitude);
    if (out.mark == ResponseMark::infinite) {
        out.magnitude = infinityMark;
    }
    return out;
}

ResponseMark markOf(float magnitude) {
    if (isInfiniteMagnitude(magnitude)) {
        return ResponseMark::infinite;
    }
    if (magnitude == 0) {
        return ResponseMark::zero;
    }
    return ResponseMark::none;
}

double decibels(float magnitude) {
    return 20.0 * std::log(static_cast<double>(magnitude)) / 2.302585092994046;
}

float shownPhase(float phase) {
    return phase > 180.0f ? phase - 360.0f : phase;
}

ResponseTable ResponseTable::forPoints(int pointCount) {
    ResponseTable table;
    table.points.assign(static_cast<size_t>(pointCount < 0 ? 0 : pointCount), Response{});
    return table;
}

void fillResponseTable(ResponseTable& table, const NetworkFunction& fn,
                       const std::vector<float>& grid) {
    if (table.points.size() != grid.size()) {
        table = ResponseTable::forPoints(static_cast<int>(grid.size()));
    }
    for (size_t k = 0; k < grid.size(); ++k) {
        table.points[k] = evaluateResponse(fn, grid[k]);
    }
}

}  // namespace koru
