// Where the Nyquist curve P(jw) = N(jw)/D(jw), 0 < w < oo, crosses the unit
// circle and the real axis, found as the roots they are:
//
// - unit circle: the positive roots u = w^2 of |N(jw)|^2 - |D(jw)|^2, a
//   polynomial in w^2, where it changes sign;
// - real axis: the roots of Im(N(jw) conj D(jw)), a polynomial in w, where
//   the curve passes from one half plane to the other. A pass where
//   N(jw) = 0 goes through the origin (value 0); at a pole on the axis
//   (D(jw) = 0) the curve closes by an arc of infinite radius, which passes
//   the real axis at +oo or -oo, once per pass.
//
// Roots come from the Aberth iteration in the chosen precision; zeros and
// poles on the axis and factors common to N and D are divided out first, so
// that each sign is read from a polynomial without them. A sign is trusted
// only above the rounding bound of the value; where it is not, neighbouring
// roots are taken together (a touch of the axis, or a crossing pair closer
// than rounding, changes no sign). Coefficients within the rounding of their
// terms are 0: a flat |P| = 1 to rounding gives no crossing.
//
// The search is written once with the scalar type as a template parameter
// (double for every caller, long double to check it); results are double.
#pragma once

#include <cstdint>
#include <vector>

namespace koru {

struct UnitCircleCrossing {
    double w = 0;          // > 0
    double phaseDeg = 0;   // arg P(jw) in (-180, 180]
    int direction = 0;     // +1 where |P| rises through 1, -1 where it falls
};

enum class AxisPass : uint8_t {
    finite,    // at a finite, non-zero value Re P(jw)
    origin,    // through the origin: N(jw) = 0, value 0
    infinite,  // an arc of infinite radius at a pole on the axis: value +-oo
};

struct RealAxisCrossing {
    double w = 0;       // > 0
    double value = 0;   // P(jw) on the real axis; +-infinity for an arc pass
    AxisPass kind = AxisPass::finite;
    // +1 where Im P(jw) goes from - to + as w rises, -1 the other way;
    // for an arc pass the sense is always clockwise (0 here).
    int direction = 0;
};

struct LoopCrossings {
    std::vector<UnitCircleCrossing> unitCircle;  // increasing w
    std::vector<RealAxisCrossing> realAxis;      // increasing w
    // The ends of the curve: P(0) and P(oo) (+infinity where P has poles at
    // the origin, or a numerator degree above the denominator's).
    double valueAtZero = 0;
    double valueAtInfinity = 0;
    // |P(jw)| = 1, or Im P(jw) = 0, at every frequency: no single crossings.
    bool unitCircleEverywhere = false;
    bool realAxisEverywhere = false;
    // N = 0 or D = 0: no curve at all (everything above empty or 0).
    bool degenerate = false;
};

// Crossings of the curve of num/den (ascending coefficients).
template <typename Scalar>
LoopCrossings findLoopCrossingsAs(const std::vector<double>& num, const std::vector<double>& den);

inline LoopCrossings findLoopCrossings(const std::vector<double>& num, const std::vector<double>& den) {
    return findLoopCrossingsAs<double>(num, den);
}

extern template LoopCrossings findLoopCrossingsAs<double>(const std::vector<double>&,
                                                          const std::vector<double>&);
extern template LoopCrossings findLoopCrossingsAs<long double>(const std::vector<double>&,
                                                               const std::vector<double>&);

}  // namespace koru
