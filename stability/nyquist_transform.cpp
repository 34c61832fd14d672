#include "stability/nyquist_transform.h"

#include <cmath>
#include <cstdint>

namespace koru {

namespace {

double coefficientAt(const std::vector<double>& c, int k) {
    return k >= 0 && static_cast<size_t>(k) < c.size() ? c[static_cast<size_t>(k)] : 0.0;
}

// |a / b| as a single; a quotient without a finite single value (b = 0)
// becomes infinityMark.
float magnitudeRatio(double a, double b) {
    const double q = std::fabs(a / b);
    if (!(q < static_cast<double>(infinityMark))) {
        return infinityMark;
    }
    return static_cast<float>(q);
}

float nonNegativePhase(int degrees) {
    while (degrees < 0) {
        degrees += 360;
    }
    return static_cast<float>(degrees);
}

void setEndRow(Response& row, float magnitude, float phase) {
    row.magnitude = magnitude;
    row.phase = phase;
    row.mark = markOf(magnitude);
}

// k^2 of an axis factor. The factor is limited to 180 by the form, which
// keeps the square within 16 bits; it is formed in 32 bits so that a larger
// factor from a file cannot overflow.
int32_t squareOf(int k) {
    return static_cast<int32_t>(k) * static_cast<int32_t>(k);
}

// Radius after the compressing transform.
double compressedRadius(float magnitude, int k, float extent) {
    if (k <= 2) {
        return magnitude;
    }
    const double k2 = squareOf(k);
    const float c = static_cast<float>(extent / std::log(k2 * extent + 1.0));
    if (!std::isfinite(c)) {
        return magnitude;  // no usable extent: leave the radius as it is
    }
    return c * std::log(k2 * std::fabs(static_cast<double>(magnitude)) + 1.0);
}

}  // namespace

int lowestNonZeroIndex(const std::vector<double>& coefficients) {
    for (size_t k = 0; k < coefficients.size(); ++k) {
        if (coefficients[k] != 0) {
            return static_cast<int>(k);
        }
    }
    return 0;
}

int degreeOf(const std::vector<double>& coefficients) {
    return coefficients.empty() ? 0 : static_cast<int>(coefficients.size()) - 1;
}

PlotExtents computeEndRows(ResponseTable& table, const NetworkFunction& fn) {
    const int i0 = lowestNonZeroIndex(fn.numerator);
    const int j0 = lowestNonZeroIndex(fn.denominator);
    const double lowNum = coefficientAt(fn.numerator, i0);
    const double lowDen = coefficientAt(fn.denominator, j0);

    // w -> 0.
    float startPhase = 0;
    float leavePhase = nonNegativePhase((i0 - j0) * 90);
    float startMagnitude = 0;
    if (i0 == j0) {
        startMagnitude = magnitudeRatio(lowNum, lowDen);
        if (lowNum * lowDen < 0) {
            startPhase = 180;
            leavePhase = 180;
        }
    } else if (i0 < j0) {
        // Poles at the origin. With a negative gain both phases turn by 180;
        // the direction may reach 450 and is left so.
        startMagnitude = infinityMark;
        if (lowNum * lowDen < 0) {
            startPhase += 180;
            leavePhase += 180;
        }
    }
    setEndRow(table.atZero, startMagnitude, startPhase);
    setEndRow(table.leavingZero, startMagnitude, leavePhase);

    // w -> infinity.
    const int n = degreeOf(fn.numerator);
    const int m = degreeOf(fn.denominator);
    const double topNum = coefficientAt(fn.numerator, n);
    const double topDen = coefficientAt(fn.denominator, m);
    const int f = topNum * topDen < 0 ? 180 : 0;
    float endMagnitude = 0;
    if (n == m) {
        endMagnitude = magnitudeRatio(topNum, topDen);
    } else if (n > m) {
        endMagnitude = infinityMark;
    }
    setEndRow(table.approachingInfinity, endMagnitude, nonNegativePhase((n - m) * 90 + f));
    setEndRow(table.atInfinity, endMagnitude, static_cast<float>(f));

    return automaticExtents(table);
}

PlotExtents automaticExtents(const ResponseTable& table) {
    float xMax = 0;
    float yMax = 0;
    for (const Response& row : table.points) {
        if (isInfiniteMagnitude(row.magnitude)) {
            continue;
        }
        const double angle = row.phase / degreesPerRadian;
        const float x = static_cast<float>(row.magnitude * std::fabs(std::cos(angle)));
        const float y = static_cast<float>(row.magnitude * std::fabs(std::sin(angle)));
        if (x > xMax) {
            xMax = x;
        }
        if (y > yMax) {
            yMax = y;
        }
    }
    return PlotExtents{roundExtentUp(xMax), roundExtentUp(yMax)};
}

float roundExtentUp(float extent) {
    if (!(extent > 0)) {
        return 1.0f;  // an empty or undefined extent
    }
    double e = extent;
    if (e > 1e37) {
        e = 1e37;
    }
    // k = integer part of log10(E) + 1 (taken downward below 0.1, so small
    // extents are rounded to one digit too), p = 10^k.
    int k = static_cast<int>(std::floor(std::log(e) / 2.302585092994046 + 1.0));
    double q = e * 10.0 / std::pow(10.0, k);
    // The logarithm of an exact power of ten may land a hair low or high:
    // keep E x 10 / p within [1, 10) so one digit is kept.
    if (q >= 10.0) {
        ++k;
    } else if (q < 1.0) {
        --k;
    }
    const double p = std::pow(10.0, k);
    q = e * 10.0 / p;
    return static_cast<float>(std::floor(q + 1.0) * p / 10.0);
}

float toPlotX(float magnitude, float phase, int k, float extent) {
    return static_cast<float>(compressedRadius(magnitude, k, extent) *
                              std::cos(phase / degreesPerRadian));
}

float toPlotY(float magnitude, float phase, int k, float extent) {
    return static_cast<float>(compressedRadius(magnitude, k, extent) *
                              std::sin(phase / degreesPerRadian));
}

PlotPoint toPlot(const PlotFrame& frame, float magnitude, float phase) {
    return PlotPoint{toPlotX(magnitude, phase, frame.kx, frame.xExtent),
                     toPlotY(magnitude, phase, frame.ky, frame.yExtent)};
}

PlotPoint edgePoint(const PlotFrame& frame, float phase) {
    return PlotPoint{toPlotX(frame.xExtent, phase, frame.kx, frame.xExtent),
                     toPlotY(frame.yExtent, phase, frame.ky, frame.yExtent)};
}

PlotPoint curvePoint(const PlotFrame& frame, float magnitude, float phase) {
    if (isInfiniteMagnitude(magnitude)) {
        return edgePoint(frame, phase);
    }
    return toPlot(frame, magnitude, phase);
}

}  // namespace koru
