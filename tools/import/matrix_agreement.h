// The check that a network function N(s)/D(s) is the function of its own
// circuit matrix: at frequencies across its range, N(jw)/D(jw) evaluated
// from the coefficients against the matrix solved directly at s = jw
// (MatrixResponse).
//
// Frequencies: 8 a decade, log-spaced (with an offset that no round value
// meets, so that no point falls on a zero of the axis), from a tenth of the
// smallest to ten times the largest of the non-zero pole and zero
// magnitudes and of the frequencies the circuit's elements set (`range`,
// diagonalFrequencyRange: a pole the function lost shows there), or a
// decade either side of rho when there is none; at most 200 points.
//
// A frequency where the matrix's solution is not determined to a tenth of
// kAgreementTolerance (its refinement step changes the output by more), or
// whose output is below 2^-960 (1E-289, where its unknowns reach the
// denormal numbers, far above a long ladder's band), is left out and
// counted.
//
// Disagreement at a point: |F - H| / max(|F|, |H|) (0 where both are 0),
// for two forms F of the function:
// - factored: k prod (s - z) / prod (s - p) over the zeros and poles as
//   written, k the leading coefficient of N (D is monic). This is the test
//   of the function found: its poles, zeros and gain.
// - coefficients: N(s)/D(s) by Horner's rule in s for |s| <= 1 and in 1/s
//   above (rationalAt: no overflow where the function is finite), as the
//   programs evaluate it. Beyond some degree double precision cannot hold it: the
//   coefficients of a 200-section ladder span 60 decades, and on the
//   frequency axis their terms cancel to 20 decades below the largest, so
//   their last bits alone are worth more than the value. The importer
//   reports that.
#pragma once

#include <complex>
#include <utility>
#include <vector>

#include "common/network_function.h"
#include "circuit/mna_stamp.h"

namespace koru {

// The largest disagreement the importer accepts.
inline constexpr double kAgreementTolerance = 1e-6;

struct MatrixAgreement {
    double worst = 0;                  // the largest disagreement of the factored form
    double frequency = 0;              // the w where it was found
    double coefficientWorst = 0;       // the same for the coefficient form
    double coefficientFrequency = 0;
    int points = 0;                    // the frequencies compared
    int undetermined = 0;              // frequencies left out: the matrix's own
                                       // solution not determined there
};

MatrixAgreement compareWithMatrix(const std::vector<double>& numerator, const std::vector<double>& denominator,
                                  const std::vector<Root>& zeros, const std::vector<Root>& poles,
                                  const MnaSystem& system, int plus, int minus, double rho,
                                  std::pair<double, double> range = {0.0, 0.0});

// gain prod (s - z) / prod (s - p), with a running binary exponent so that
// no partial product overflows.
std::complex<double> evaluateFactored(double gain, const std::vector<Root>& zeros, const std::vector<Root>& poles,
                                      std::complex<double> s);

}  // namespace koru
