/*
 * Peels the zeros of a polynomial off one by one, working on coefficient vectors that shrink as it
 * goes. For each zero, findZeros runs a Newton loop in which Evaluation holds the powers, value
 * and squared magnitude at the last trial point, so an accepted trial already supplies what the
 * next step's derivative needs. deflate then lowers the degree before the next search starts, and
 * the last zero is solved directly. computeZeros wraps this for real coefficients, which it copies
 * first because the search overwrites them.
 */
#include "analysis/root_finder.h"

#include <algorithm>
#include <cmath>

namespace koru {

namespace {

// Single-precision constants widened to double, as the search has always
// used them: 0.10000000149011612 and 9.9999998245167E-14.
const double startReal = double(0.1f);
// The start must lie off the real axis: with real coefficients, Newton steps from a real point
// stay real and could never reach a complex pair.
const double startImag = 1.0;
const double stepTolerance = double(1E-13f);
const double residualTolerance = double(1E-13f);
constexpr int iterationLimit = 1000;
constexpr int quarteringLimit = 20;
constexpr double stepDivisor = 4;

// The point last evaluated, its powers and the value of the polynomial there.
struct Evaluation {
    std::vector<double> powRe, powIm;  // z^0 ... z^m0
    double pRe = 0, pIm = 0;
    double f = 0;  // |p|^2

    explicit Evaluation(int m0)
        : powRe(static_cast<size_t>(m0) + 1), powIm(static_cast<size_t>(m0) + 1) {}

    // p(z) for the current degree m (at least 1).
    void at(int m, double zRe, double zIm, const std::vector<double>& cRe,
            const std::vector<double>& cIm) {
        powRe[0] = 1;
        powIm[0] = 0;
        powRe[1] = zRe;
        powIm[1] = zIm;
        const double twoRe = 2 * zRe;
        const double abs2 = zRe * zRe + zIm * zIm;
        // Only real multipliers are needed here. For z = 1 + 2j, twoRe is 2 and abs2 is 5, so z^2
        // = 2(1 + 2j) - 5 = -3 + 4j. With m = 1 the loop does not run, and entries above m keep
        // old values that are not read.
        for (int k = 0; k <= m - 2; ++k) {
            powRe[k + 2] = twoRe * powRe[k + 1] - abs2 * powRe[k];
            powIm[k + 2] = twoRe * powIm[k + 1] - abs2 * powIm[k];
        }
        pRe = 0;
        pIm = 0;
        for (int k = 0; k <= m; ++k) {
            pRe += cRe[k] * powRe[k] - cIm[k] * powIm[k];
            pIm += cRe[k] * powIm[k] + cIm[k] * powRe[k];
        }
        f = pRe * pRe + pIm * pIm;
    }
};

// Divides the polynomial of degree m by (s - z) in place; the quotient takes
// entries 0 ... m - 1, entry m becomes 0 and the remainder is dropped.
void deflate(int m, double zRe, double zIm, std::vector<double>& cRe,
             std::vector<double>& cIm) {
    double carryRe = cRe[m], carryIm = cIm[m];
    cRe[m] = 0;
    cIm[m] = 0;
    // The carry holds the old coefficient one place up, which would otherwise be overwritten
    // before use. For s^2 - 3s + 2 and z = 1, the entries 2, -3, 1 become -2, 1, 0, that is s - 2.
    // Entry m has to be cleared first, since the first pass multiplies it by z.
    for (int k = m - 1; k >= 0; --k) {
        const double savedRe = cRe[k], savedIm = cIm[k];
        cRe[k] = (zRe * cRe[k + 1] - zIm * cIm[k + 1]) + carryRe;
        cIm[k] = (zRe * cIm[k + 1] + zIm * cRe[k + 1]) + carryIm;
        carryRe = savedRe;
        carryIm = savedIm;
    }
}

}  // namespace

RootSearchOutcome findZeros(int& m, std::vector<double>& cRe, std::vector<double>& cIm,
                            ZeroTable& zeros) {
    const int m0 = m;
    // Every entry starts as not found, so an early return leaves the markers in place below the
    // zeros already stored.
    zeros.entries.assign(static_cast<size_t>(std::max(m0, 0)), Root{notFoundMarker, notFoundMarker});
    if (m0 <= 0) return {};

    Evaluation ev(m0);
    while (m > 1) {
        double zRe = startReal, zIm = startImag;
        double ztRe = zRe, ztIm = zIm;
        int iterations = 0;
        ev.at(m, zRe, zIm, cRe, cIm);

        bool found = false;
        while (!found) {
            // Newton step from the current point, whose powers are in ev.
            const double fPrev = ev.f;
            int quarterings = 0;
            ++iterations;
            double dRe = 0, dIm = 0;
            for (int k = 1; k <= m; ++k) {
                dRe += k * cRe[k] * ev.powRe[k - 1] - k * cIm[k] * ev.powIm[k - 1];
                dIm += k * cRe[k] * ev.powIm[k - 1] + k * cIm[k] * ev.powRe[k - 1];
            }
            const double d = dRe * dRe + dIm * dIm;
            double stepRe = 0, stepIm = 0;  // a zero derivative gives no direction
            if (d != 0) {
                // This is -p/p' written as -p conj(p') / |p'|^2, which needs only one real
                // divisor, d.
                stepRe = -(ev.pRe * dRe + ev.pIm * dIm) / d;
                stepIm = (ev.pRe * dIm - ev.pIm * dRe) / d;
            }

            // Trials: the full step, then quartered steps.
            bool accepted = false;
            while (!accepted) {
                ++quarterings;
                ztRe = zRe + stepRe;
                ztIm = zIm + stepIm;
                ev.at(m, ztRe, ztIm, cRe, cIm);
                // The comparison is strict and is false for NaN, so an overflowed trial is
                // quartered like any other bad step and can never be accepted here.
                if (ev.f < fPrev) {
                    accepted = true;
                } else if (quarterings > quarteringLimit) {
                    // A point that is already an exact zero ends here too: fPrev is 0, no trial
                    // can go below it, and the residual test then takes the point.
                    if (std::fabs(ev.pRe) <= residualTolerance &&
                        std::fabs(ev.pIm) <= residualTolerance)
                        break;  // small enough: zt is the zero
                    return {RootSearchStatus::quarteringLimit, m};
                } else {
                    stepRe /= stepDivisor;
                    stepIm /= stepDivisor;
                }
            }
            // The step tested is the one actually taken, after any quartering, so a heavily
            // shortened step also counts as convergence. In both cases zt, not z, is the zero to
            // store.
            if (!accepted || (std::fabs(stepRe) < stepTolerance && std::fabs(stepIm) < stepTolerance)) {
                found = true;
            } else if (iterations > iterationLimit) {
                return {RootSearchStatus::iterationLimit, m};
            } else {
                // ev was last evaluated at zt, so moving z there keeps point and powers in
                // agreement without a new evaluation.
                zRe = ztRe;
                zIm = ztIm;
            }
        }

        zeros.entries[static_cast<size_t>(m - 1)] = Root{ztRe, ztIm};
        // deflate needs the old degree, so m is lowered only afterwards. Because m is the caller's
        // variable, a later failure return leaves in it the number of zeros still missing.
        deflate(m, ztRe, ztIm, cRe, cIm);
        --m;
    }

    // The linear remainder c(1) s + c(0).
    const double abs2 = cRe[1] * cRe[1] + cIm[1] * cIm[1];
    // This is -c(0)/c(1), again through the conjugate. For 2s - 6 it gives -(-6 * 2) / 4 = 3.
    zeros.entries[0] = Root{-(cRe[0] * cRe[1] + cIm[0] * cIm[1]) / abs2,
                          (cRe[0] * cIm[1] - cIm[0] * cRe[1]) / abs2};
    m = m0;
    return {};
}

RootSearchOutcome computeZeros(int& n, const std::vector<double>& coef, ZeroTable& zeros) {
    if (n <= 0) {
        zeros.entries.clear();
        return {};
    }
    // coef must hold at least n + 1 entries, as the copy does not check its length.
    std::vector<double> re(coef.begin(), coef.begin() + n + 1);
    std::vector<double> im(re.size(), 0.0);
    const RootSearchOutcome outcome = findZeros(n, re, im, zeros);
    snapZeroParts(zeros, n);
    return outcome;
}

void snapZeroParts(ZeroTable& zeros, int count) {
    for (int i = 0; i < count; ++i) {
        Root& z = zeros.entries[static_cast<size_t>(i)];
        // The two parts are judged separately: -1E-15 + 2j becomes 0 + 2j, which puts the zero
        // exactly on the imaginary axis. count must not exceed the number of entries.
        if (std::fabs(z.re) < snapThreshold) z.re = 0;
        if (std::fabs(z.im) < snapThreshold) z.im = 0;
    }
}

}  // namespace koru
