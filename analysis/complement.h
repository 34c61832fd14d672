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
// The result does not depend on the units: with the default accuracy only
// rounding residue of C is set to 0, and the zeros are searched on a copy
// of the function scaled by powers of two (exactly) to a frequency and a
// magnitude near 1, so that the fixed start point and tolerances of the
// Newton search fit any function; results are scaled back exactly. A
// function already near 1 in both (a normalized one) is searched as it
// stands. Repeated zeros on the axis, which come out of any search as split
// pairs, are placed at the double root. When the Newton search fails, or
// gives zeros whose complement misses |Hc|^2 + |H|^2 = 1, the zeros come
// from the eigenvalues of the companion matrix, polished by Newton.
//
// Everything is double precision (dualfn and the batch tool share it).
// Every function here is pure: the screens of complement/result_screens.h
// show the intermediate results.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/root_finder.h"
#include "common/network_function.h"

namespace koru {

enum class FunctionType : int {
    none = 0,      // nothing computed yet
    highPass = 1,  // scale from b(0)
    lowPass = 2,   // scale from b(m)
};

// The accuracy shown as the default at the prompt (single precision
// widened: 0.0010000000474974513). With the default, a coefficient of C is
// set to 0 only when it is rounding residue (residueUnits units of rounding
// of the sum of the magnitudes of its terms): an absolute .001 would drop
// genuine small coefficients and depend on the units of N and D.
inline const double defaultAccuracy = double(0.001f);
constexpr double residueUnits = 64;

// The accuracy of one computation: the default rule, or a threshold the
// user typed (|C(i)| < typed, strictly, becomes 0; a negative one zeroes
// nothing).
struct Accuracy {
    std::optional<double> typed;
};
// Coefficients of the complement numerator below this become 0
// (9.999999960041972E-13).
inline const double coefficientThreshold = double(1E-12f);
// Largest degree the computation reads, and the capacity of the program.
constexpr int computedDegreeLimit = 10;
constexpr int capacityDegreeLimit = 20;
// A result whose |Hc|^2 + |H|^2 differs from 1 by more than this at one of
// the check frequencies is reported.
constexpr double complementCheckTolerance = 1E-6;
// Check frequencies per decade, and how far the check reaches below the
// smallest and above the largest magnitude of a zero or pole.
constexpr int checkPointsPerDecade = 40;
constexpr double checkReach = 100;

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
// Sum of the magnitudes of the terms b(i) b(j) and a(i) a(j) of each C(k).
DifferencePolynomial differenceTermSizes(const ComplementInput& in);
// Sets the even entries with |C(i)| < accuracy (strictly) to 0.
void applyAccuracy(DifferencePolynomial& c, double accuracy);
// Sets the entries that are rounding residue to 0: |C(i)| at most
// residueUnits * eps * termSizes(i) (an overflowing entry is not residue).
void dropRoundingResidue(DifferencePolynomial& c, const DifferencePolynomial& termSizes);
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

// c(n - i) = A(i) g, values below threshold in magnitude set to 0.
// solveComplement applies coefficientThreshold in the scaled copy of the
// function, and only to a coefficient whose term c s^k stays below
// coefficientThreshold |D(jw)| over the checked range (a small coefficient
// that matters, such as the constant term over a tiny b(0), is kept).
ComplementNumerator scaleNumerator(const std::vector<double>& monic, double g,
                                   double threshold = coefficientThreshold);

// Replaces the split pairs of a repeated zero of C on the imaginary axis by
// the double root: a pair closer than 1E-3 of its magnitude, both near the
// axis, becomes the zero of C' next to its mean, on the axis, when C there
// is at rounding level. c(0 ... d) are the coefficients of C. Returns the
// number of pairs placed.
int placeDoubleAxisZeros(const std::vector<double>& c, ZeroTable& zeros);

// The zeros of C (even, coefficients c(0 ... d)) from the eigenvalues of the
// companion matrix of C(s) as a polynomial in s^2, polished by Newton: each
// zero x of that polynomial gives the pair +sqrt(x), -sqrt(x) (zeros of x
// on the negative real axis give zeros exactly on the imaginary axis). False
// when the eigenvalues cannot be found (coefficients not finite).
bool companionZeros(const std::vector<double>& c, ZeroTable& zeros);

// Exact scaling by powers of two: s = 2^frequencyExponent p, and N, D
// divided by 2^magnitudeExponent. Both 0 for a function whose frequency
// scale |b(lo)/b(hi)|^(1/(hi-lo)) (lo, hi: lowest and highest non-zero
// denominator coefficient; the numerator's when D has one term) and whose
// largest scaled denominator coefficient lie within a factor 16 of 1.
struct FunctionScale {
    int frequencyExponent = 0;
    int magnitudeExponent = 0;
};
FunctionScale functionScale(const ComplementInput& in);

// The check |Hc(jw)|^2 + |H(jw)|^2 = 1 over the function's own frequency
// range: checkPointsPerDecade points a decade from checkReach below the
// smallest to checkReach above the largest magnitude of a non-zero zero or
// pole of H, points across the width of every lightly damped zero or pole
// (damping below .1), and the axis zeros of C in that range with the points
// between them (where |H| is 1 or largest). Frequencies where D(jw) = 0 are
// skipped.
struct PowerCheck {
    double error = 0;           // largest |(|Nc|^2 + |N|^2) / |D|^2 - 1|
    double errorFrequency = 0;  // where it is
    double largestGain = 0;     // largest |H(jw)|
    double gainFrequency = 0;
    double lowFrequency = 0, highFrequency = 0;  // the range checked
    bool passed() const { return error <= complementCheckTolerance; }
    // No complement can exist: |H(jw)| > 1 somewhere (by more than the
    // tolerance in |H|^2).
    bool noComplement() const { return largestGain * largestGain > 1 + complementCheckTolerance; }
};
PowerCheck checkComplement(const ComplementInput& in, const ComplementNumerator& nc,
                           const ZeroTable& differenceZeros);
// The frequencies of that check, in ascending order of the grid followed by
// the axis points.
std::vector<double> checkFrequencies(const ComplementInput& in, const ZeroTable& differenceZeros);

// Where the zeros of C come from.
enum class ZeroSource {
    newton,                 // the damped Newton search
    companionAfterFailure,  // it failed: the companion matrix
    companionForAccuracy,   // its zeros missed the check; the companion's do not
};

// One whole computation with the intermediate results the screens show,
// all in the units of the function as given.
struct ComplementComputation {
    DifferencePolynomial difference{};  // after the accuracy test
    int differenceDegree = 0;
    // Coefficients a typed accuracy set to 0 that are more than rounding
    // residue.
    int droppedByAccuracy = 0;
    ZeroTable zeros;              // after the snap and the double-root placement
    int zeroCount = 0;            // entries listed: d, or the zeros not found
    RootSearchOutcome search;     // of the Newton search
    ZeroTable searchZeros;        // as the Newton search left them (its markers first)
    ZeroSource zeroSource = ZeroSource::newton;
    int doubleZerosPlaced = 0;    // split pairs placed at their double root
    std::vector<Root> selected;   // in the order of selection
    std::vector<double> monic;    // A(0 ... n)
    double scale = 0;
    ComplementNumerator numerator;
    PowerCheck check;
    // No zeros: both the Newton search and the companion matrix failed;
    // nothing after the zero table is set.
    bool failed() const { return search.failed() && zeroSource == ZeroSource::newton; }
    bool checkPassed() const { return check.passed(); }
};

ComplementComputation solveComplement(const ComplementInput& in, FunctionType type,
                                      Accuracy accuracy = {});

}  // namespace koru
