// The complementary transfer function of a high-pass or low-pass function.
//
// For H(s) = N(s)/D(s) the complement Hc(s) = Nc(s)/D(s) keeps the
// denominator and satisfies |Hc(jw)|^2 + |H(jw)|^2 = 1, that is
//     Nc(s) Nc(-s) = C(s) = D(s) D(-s) - N(s) N(-s).
// C is even (odd coefficients are 0). Its zeros come in pairs z, -z; Nc
// takes the zeros with positive real part and, of those on the imaginary
// axis (which a realisable C has in conjugate pairs of even multiplicity),
// one half, closed under conjugation so that Nc has real coefficients. The
// product of the factors (s - z) is monic; the scale g = sqrt(|C(d)|), with
// the sign of b(0) for High Pass and of the leading denominator coefficient
// for Low Pass, makes Nc(s) Nc(-s) equal to C(s).
//
// Only the coefficients of s^0 ... s^10 of N and D are read; the caller
// refuses functions of higher degree (refusedDegreeMessage).
//
// Every function here is pure: the screens of complement/result_screens.h
// show the intermediate results.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/network_function.h"
#include "complement/root_finder.h"

namespace koru {

enum class FunctionType : int {
    none = 0,      // nothing computed yet
    highPass = 1,  // scale from b(0)
    lowPass = 2,   // scale from b(m)
};

// Default threshold under which a coefficient of C counts as 0 (single
// precision widened: 0.0010000000474974513).
inline const double defaultAccuracy = double(0.001f);
// Coefficients of the complement numerator below this become 0
// (9.999999960041972E-13).
inline const double coefficientThreshold = double(1E-12f);
// Largest degree the computation reads, and the capacity of the program.
constexpr int computedDegreeLimit = 10;
constexpr int capacityDegreeLimit = 20;
// A result whose |Hc|^2 + |H|^2 differs from 1 by more than this at one of
// the check frequencies is reported.
constexpr double complementCheckTolerance = 1E-6;

// C(0 ... 20), C(k) belonging to s^k.
using DifferencePolynomial = std::array<double, 21>;

// The coefficients the computation reads: a(0 ... 10) and b(0 ... 10), 0
// above the degree of the function.
struct ComplementInput {
    std::array<double, 11> a{};
    std::array<double, 11> b{};
    int denominatorDegree = 0;
};

struct ComplementNumerator {
    std::array<double, 21> c{};  // c(k) belongs to s^k
    int degree = 0;
};

ComplementInput complementInput(const NetworkFunction& nf);

// A message when the function's degrees cannot be computed (above 10) or
// held (above 20); nullopt when they can.
std::optional<std::string> refusedDegreeMessage(int numeratorDegree, int denominatorDegree);

// C(2k) = sum over i + j = 2k of (-1)^j (b(i) b(j) - a(i) a(j)).
DifferencePolynomial differencePolynomial(const ComplementInput& in);
// Sets the even entries with |C(i)| < accuracy (strictly) to 0.
void applyAccuracy(DifferencePolynomial& c, double accuracy);
// Highest index with a non-zero entry, 0 when all are 0.
int differenceDegree(const DifferencePolynomial& c);

// The zeros of the complement numerator from the zeros of C: every entry
// with real part > 0 in table order, then one half of the entries with real
// part exactly 0, picked from their imaginary parts sorted by magnitude
// (see complement.cpp for the pick).
std::vector<Root> selectZeros(const ZeroTable& zeros);

// Coefficients A(0 ... n) of the monic polynomial with the given zeros,
// A(0) = 1 belonging to s^n (descending), real parts of the complex
// products. Orders above 10 are 0.
std::vector<double> expandZeros(const std::vector<Root>& zeros);

// The scale g: sqrt(|C(d)|) with the sign of b(0) (High Pass) or
// b(denominatorDegree) (Low Pass); + when that coefficient is 0.
double scaleFactor(FunctionType type, const ComplementInput& in, double leadingDifference);

// c(n - i) = A(i) g, values below coefficientThreshold in magnitude set to 0.
ComplementNumerator scaleNumerator(const std::vector<double>& monic, double g);

// Largest |(|Nc(jw)|^2 + |N(jw)|^2) / |D(jw)|^2 - 1| over the check
// frequencies (frequencies where D(jw) = 0 are skipped).
double complementCheckError(const ComplementInput& in, const ComplementNumerator& nc);
extern const std::array<double, 7> complementCheckFrequencies;

// One whole computation with the intermediate results the screens show.
struct ComplementComputation {
    DifferencePolynomial difference{};  // after the accuracy test
    int differenceDegree = 0;
    ZeroTable zeros;              // after the snap
    int zeroCount = 0;            // entries listed: d, or the zeros not found
    RootSearchOutcome search;     // failed(): nothing below is set
    std::vector<Root> selected;   // in the order of selection
    std::vector<double> monic;    // A(0 ... n)
    double scale = 0;
    ComplementNumerator numerator;
    double checkError = 0;
    bool checkPassed() const { return checkError <= complementCheckTolerance; }
};

ComplementComputation solveComplement(const ComplementInput& in, FunctionType type,
                                      double accuracy);

}  // namespace koru
