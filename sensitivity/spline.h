// The smooth sensitivity curve of the graph: a natural cubic spline through
// the sweep points, sampled at ten times as many abscissas.
#pragma once

#include <vector>

#include "common/frequency_grid.h"

namespace koru {

struct FineCurve {
    int fineCount = 0;                // 10 x the number of sweep points
    std::vector<float> fineFrequency;  // index 0 ... fineCount
    std::vector<float> fineValue;      // index 0 ... fineCount
};

// The abscissas of the fine curve: linear from lowerFrequency in fineCount
// equal steps, or logarithmic from 10^lowDecade to 10^highDecade in
// fineCount equal ratios; each abscissa is the previous one plus the step
// (times the ratio), in single precision.
struct FineAbscissas {
    bool linearScale = false;
    float lowerFrequency = 0;
    float upperFrequency = 0;
    int lowDecade = 0;
    int highDecade = 0;
};

// The fine abscissas for the sweep settings, with the decade bounds of the
// frequency grid (so that the fine curve runs over the same range).
FineAbscissas fineAbscissas(const SweepSettings& settings);

// Solves the tridiagonal system of n unknowns in place; the arrays are
// numbered 1 ... n (entry 0 unused): diagonal a(1 ... n), lower b(2 ... n),
// upper c(1 ... n-1), right-hand side d, which receives the solution. An
// exactly zero pivot stops the solution at once, leaving d as it then is.
void solveTridiagonal(int n, std::vector<float>& a, std::vector<float>& b,
                      std::vector<float>& c, std::vector<float>& d);

// Natural cubic spline through (x(i), y(i)), i = 1 ... N (here x[0] and
// y[0] are point 1), with zero second derivative at both ends, sampled at
// the fineCount + 1 abscissas of `range`. Each fine point is taken on the
// interval [x(k-1), x(k)], k starting at 2 and moving on by at most one
// interval per fine point, never beyond N.
//
// A repeated abscissa (two grid points at the same frequency) would divide
// by zero: the slope over that zero-length interval is taken as 0, and a
// fine point on it gets the value of the later point. With fewer than two
// points there is no interval: every fine value is the one value (or 0).
FineCurve refineCurve(const std::vector<float>& x, const std::vector<float>& y,
                      const FineAbscissas& range);

}  // namespace koru
