/*
 * Compares two descriptions of one circuit by their complex response at up to four frequencies.
 * Both public overloads only supply a way to solve the matrix at a frequency; the shared loop
 * picks the points from the function's coefficients, evaluates the function there and keeps the
 * worst point, from which the message is then built.
 */
#include "analysis/network_agreement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/rational_value.h"
#include "circuit/adjoint_solution.h"
#include "circuit/adjoint_sparse.h"
#include "common/number_format.h"

namespace koru {

namespace {

// |c(lo)/c(k)|^(1/(k-lo)) for the two lowest non-zero coefficients.
bool firstCorner(const std::vector<double>& c, double& w) {
    size_t lo = 0;
    while (lo < c.size() && c[lo] == 0) ++lo;
    // Zero coefficients in between are skipped and the root allows for the gap: {0, 2, 0, 8} gives
    // lo = 1, k = 3 and w = (2/8)^(1/2) = 0.5.
    size_t k = lo + 1;
    while (k < c.size() && c[k] == 0) ++k;
    // Also catches an empty or all-zero polynomial, where lo has run to the end.
    if (k >= c.size()) return false;
    w = std::pow(std::fabs(c[lo] / c[k]), 1.0 / double(k - lo));
    return std::isfinite(w) && w > 0;
}

// The check with H(jw) of the matrix from matrixAt (nullopt where singular).
NetworkAgreement compare(const NetworkFunction& nf,
                         const std::function<std::optional<std::complex<double>>(float)>& matrixAt) {
    NetworkAgreement a;
    double w1 = 1;
    // A failed call may leave an infinite or zero w1 behind, hence the reset to 1.
    if (!firstCorner(nf.denominator, w1) && !firstCorner(nf.numerator, w1)) w1 = 1;
    for (double factor : {0.1, 0.37, 1.13, 2.9}) {
        // Rounded to single first, so that matrix and function are evaluated at exactly the same
        // frequency.
        const float w = static_cast<float>(w1 * factor);
        if (!(w > 0) || !std::isfinite(w)) continue;
        const RationalValue<double> f = rationalAt<double>(nf.numerator, nf.denominator, {0.0, double(w)});
        if (f.status != RationalStatus::ok && f.status != RationalStatus::zero) continue;
        const std::optional<std::complex<double>> solved = matrixAt(w);
        if (!solved) continue;
        const std::complex<double> hm = *solved;
        if (!std::isfinite(hm.real()) || !std::isfinite(hm.imag())) continue;
        const double scale = std::max(std::abs(hm), std::abs(f.value));
        // Complex difference, so a phase error counts too: 1 against -1 gives 2.
        const double disagreement = scale == 0 ? 0 : std::abs(hm - f.value) / scale;
        ++a.points;
        // The first point is recorded even at disagreement 0, so the frequency and magnitudes are
        // filled.
        if (a.points == 1 || disagreement > a.worst) {
            a.worst = disagreement;
            a.frequency = w;
            a.matrixMagnitude = std::abs(hm);
            a.functionMagnitude = std::abs(f.value);
        }
    }
    // With no point compared, worst is still 0 and the pair counts as agreeing; points == 0 tells
    // this case apart.
    a.agree = !(a.worst > agreementTolerance);
    return a;
}

}  // namespace

NetworkAgreement checkNetworkAgreement(const NetworkFunction& nf, const CircuitMatrix& matrix,
                                       const NodeIndexTable& table) {
    // One workspace serves every point; each solve overwrites the response read after it.
    SensitivityWorkspace work(matrix.matrixSize);
    return compare(nf, [&](float w) -> std::optional<std::complex<double>> {
        if (!solveAt(matrix, table, {0.0f, w}, work)) return std::nullopt;
        return std::complex<double>(work.response.re, work.response.im);
    });
}

NetworkAgreement checkNetworkAgreement(const CircuitModel& model) {
    SparseAdjointSolver solver(model.system, model.table.outputIndexPlus, model.table.outputIndexMinus);
    return compare(model.function, [&](float w) { return solver.response({0.0, double(w)}); });
}

std::string disagreementMessage(const NetworkAgreement& a, const std::string& matrixFile,
                                const std::string& functionFile) {
    return matrixFile + " and " + functionFile + " describe different networks: at w =" +
           formatSingle(float(a.frequency)) + "the matrix gives |H| =" + formatSingle(float(a.matrixMagnitude)) +
           "and the function" + formatSingle(float(a.functionMagnitude)) +
           "(a matrix left from another circuit?). Import the circuit again to write both files.";
}

}  // namespace koru
