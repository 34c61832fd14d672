/*
 * Turns the sweep points into a dense curve in three stages. The abscissas are filled first, then
 * a tridiagonal system gives the second derivatives at the interior points, and finally one
 * forward pass evaluates a cubic per fine point. That pass never steps back an interval, so both
 * the sweep points and the fine abscissas must ascend.
 */
#include "sensitivity/spline.h"

#include <algorithm>
#include <cmath>

namespace koru {

namespace {

// (y2 - y1) / (x2 - x1), or 0 over a zero-length interval.
float slope(float x1, float y1, float x2, float y2) {
    const float h = x2 - x1;
    return h == 0.0f ? 0.0f : (y2 - y1) / h;
}

// Needs fineCount above 0, since both branches divide by it; refineCurve returns before this call
// when there are no points. Both fine arrays must already be sized.
void fillAbscissas(const FineAbscissas& range, FineCurve& curve) {
    const int count = curve.fineCount;
    if (range.linearScale) {
        const float step =
            (range.upperFrequency - range.lowerFrequency) / static_cast<float>(count);
        curve.fineFrequency[0] = range.lowerFrequency;
        for (int i = 1; i <= count; ++i)
            curve.fineFrequency[static_cast<size_t>(i)] =
                curve.fineFrequency[static_cast<size_t>(i - 1)] + step;
    } else {
        // Decades 0 to 3 with 30 fine steps give b / a = 1000 and a ratio of 1000^(1/30), about
        // 1.259, so ten steps cover a decade.
        const float a = static_cast<float>(std::pow(10.0, range.lowDecade));
        const float b = static_cast<float>(std::pow(10.0, range.highDecade));
        // The quotient and the exponent are singles, and so is the power.
        const float ratio = static_cast<float>(
            std::pow(static_cast<double>(b / a), static_cast<double>(1.0f / static_cast<float>(count))));
        curve.fineFrequency[0] = a;
        for (int i = 1; i <= count; ++i)
            curve.fineFrequency[static_cast<size_t>(i)] =
                curve.fineFrequency[static_cast<size_t>(i - 1)] * ratio;
    }
}

}  // namespace

FineAbscissas fineAbscissas(const SweepSettings& settings) {
    const DecadeBounds bounds = decadeBounds(settings.lowerFrequency, settings.upperFrequency);
    return {settings.linearScale != 0, settings.lowerFrequency, settings.upperFrequency,
            bounds.lowDecade, bounds.highDecade};
}

void solveTridiagonal(int n, std::vector<float>& a, std::vector<float>& b,
                      std::vector<float>& c, std::vector<float>& d) {
    if (n < 1) return;
    for (int i = 2; i <= n; ++i) {
        const auto k = static_cast<size_t>(i);
        if (a[k - 1] == 0.0f) return;
        // b now holds the elimination multiplier and a the pivot, so the caller's matrix is
        // destroyed. d is left alone until all pivots have been tested.
        b[k] = b[k] / a[k - 1];
        a[k] = a[k] - b[k] * c[k - 1];
    }
    const auto last = static_cast<size_t>(n);
    if (a[last] == 0.0f) return;
    for (int i = 2; i <= n; ++i) {
        const auto k = static_cast<size_t>(i);
        d[k] = d[k] - b[k] * d[k - 1];
    }
    d[last] = d[last] / a[last];
    for (int i = n - 1; i >= 1; --i) {
        const auto k = static_cast<size_t>(i);
        d[k] = (d[k] - c[k] * d[k + 1]) / a[k];
    }
}

FineCurve refineCurve(const std::vector<float>& xs, const std::vector<float>& ys,
                      const FineAbscissas& range) {
    const int pointCount = static_cast<int>(std::min(xs.size(), ys.size()));
    // 1-based views of the sweep points.
    auto x = [&](int i) { return xs[static_cast<size_t>(i - 1)]; };
    auto y = [&](int i) { return ys[static_cast<size_t>(i - 1)]; };

    FineCurve curve;
    curve.fineCount = 10 * pointCount;
    curve.fineFrequency.assign(static_cast<size_t>(curve.fineCount) + 1, 0.0f);
    curve.fineValue.assign(static_cast<size_t>(curve.fineCount) + 1, 0.0f);
    if (pointCount == 0) return curve;
    fillAbscissas(range, curve);
    if (pointCount < 2) {
        std::fill(curve.fineValue.begin(), curve.fineValue.end(), y(1));
        return curve;
    }

    // 1. The system for the second derivatives at the interior points.
    const int n = pointCount - 2;
    // Unknown i belongs to sweep point i + 1: five points give n = 3, for points 2, 3 and 4. With
    // two points n is 0, the second derivatives stay 0 and the curve is a straight line.
    const auto size = static_cast<size_t>(pointCount) + 1;
    std::vector<float> a(size, 0.0f), b(size, 0.0f), c(size, 0.0f), d(size, 0.0f);
    // For x = 1, 2, 4 and y = 0, 1, 1 the single row has a = (4 - 1) / 3 = 1 and d = 0 - 1 = -1,
    // so the second derivative at point 2 is -1.
    for (int i = 1; i <= n; ++i) a[static_cast<size_t>(i)] = (x(i + 2) - x(i)) / 3.0f;
    for (int i = 2; i <= n; ++i) b[static_cast<size_t>(i)] = (x(i + 1) - x(i)) / 6.0f;
    for (int i = 1; i <= n - 1; ++i) c[static_cast<size_t>(i)] = b[static_cast<size_t>(i + 1)];
    for (int i = 1; i <= n; ++i) {
        d[static_cast<size_t>(i)] = slope(x(i + 1), y(i + 1), x(i + 2), y(i + 2)) -
                                    slope(x(i), y(i), x(i + 1), y(i + 1));
    }
    // 2. Solve.
    solveTridiagonal(n, a, b, c, d);
    // 3. Second derivatives, natural ends.
    std::vector<float> m(size, 0.0f);
    for (int i = 2; i <= pointCount - 1; ++i) m[static_cast<size_t>(i)] = d[static_cast<size_t>(i - 1)];

    // 6. Sampling.
    int k = 2;
    for (int i = 0; i <= curve.fineCount; ++i) {
        const float at = curve.fineFrequency[static_cast<size_t>(i)];
        // At the last interval k stays put, so an abscissa that rounding carries past the final
        // point is evaluated on that interval's cubic.
        if (x(k) < at && k < pointCount) ++k;
        const float h = x(k) - x(k - 1);
        if (h == 0.0f) {
            curve.fineValue[static_cast<size_t>(i)] = y(k);
            continue;
        }
        // aa and bb are the distances to the left and right ends. At the left end aa = 0 and bb =
        // h, the m1 terms cancel and y(k - 1) remains, so neighbouring cubics meet at the sweep
        // points.
        const float aa = at - x(k - 1);
        const float bb = x(k) - at;
        const float m1 = m[static_cast<size_t>(k - 1)];
        const float m2 = m[static_cast<size_t>(k)];
        curve.fineValue[static_cast<size_t>(i)] =
            (m1 * bb * bb * bb + m2 * aa * aa * aa) / (6.0f * h) +
            (bb * y(k - 1) + aa * y(k)) / h - h * (m1 * bb + m2 * aa) * 0.16666667f;
    }
    return curve;
}

}  // namespace koru
