#include "tools/import/transfer_polynomials.h"

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "polynomial/from_roots.h"
#include "polynomial/matrix_balance.h"
#include "tools/import/matrix_response.h"
#include "polynomial/companion_roots.h"

namespace koru {
namespace {

using Complex = std::complex<double>;
using DenseComplex = Eigen::MatrixXcd;

// Y(s) = G + s C for the unknowns 1 ... n (Eigen index 0 ... n - 1).
DenseComplex admittance(const CircuitMatrix& m, Complex s) {
    const int n = m.matrixSize;
    DenseComplex y(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            y(i - 1, j - 1) = double(m.g(i, j)) + s * double(m.c(i, j));
    return y;
}

// Upper bound of the rank of C: its number of non-zero rows or columns.
int degreeBound(const CircuitMatrix& m) {
    const int n = m.matrixSize;
    int rows = 0, columns = 0;
    for (int i = 1; i <= n; ++i) {
        bool row = false, column = false;
        for (int j = 1; j <= n; ++j) {
            row = row || m.c(i, j) != 0.0f;
            column = column || m.c(j, i) != 0.0f;
        }
        rows += row;
        columns += column;
    }
    return std::min(rows, columns);
}

// The reciprocal condition of LU factors: Eigen's estimate, but 0 when a
// pivot is 0 or tiny beside the largest (the estimate does not see an
// exactly singular matrix).
template <typename Lu>
double luCondition(const Lu& lu) {
    const auto pivots = lu.matrixLU().diagonal().cwiseAbs();
    if (pivots.size() == 0) return 1.0;
    if (!(pivots.minCoeff() > 1e-14 * pivots.maxCoeff())) return 0.0;
    const double estimate = lu.rcond();
    return std::isfinite(estimate) ? estimate : 0.0;
}

// A power of 2 near 1/x (exact scaling).
double inversePowerOfTwo(double x) { return x > 0 ? std::exp2(-std::round(std::log2(x))) : 1.0; }

// The finite eigenvalues of the pencil, as described in the header.
std::vector<Root> circuitPoles(const CircuitMatrix& m, double rho, double infiniteTolerance) {
    const int n = m.matrixSize;
    if (n == 0) return {};
    Eigen::MatrixXd g(n, n), c(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            g(i - 1, j - 1) = double(m.g(i, j));
            c(i - 1, j - 1) = double(m.c(i, j));
        }
    // The shift with the best conditioned matrix among a few around rho
    // (one of them may lie on a real pole).
    double bestCondition = -1, bestShift = rho;
    Eigen::MatrixXd bestK;
    for (const double factor : {1.0, 1.618, 0.618, 2.718, -1.0}) {
        const double s0 = factor * rho;
        Eigen::MatrixXd a = g + s0 * c;
        Eigen::MatrixXd cs = c;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < n; ++i) {
                const double f = inversePowerOfTwo(a.row(i).cwiseAbs().maxCoeff());
                a.row(i) *= f;
                cs.row(i) *= f;
            }
            for (int j = 0; j < n; ++j) {
                const double f = inversePowerOfTwo(a.col(j).cwiseAbs().maxCoeff());
                a.col(j) *= f;
                cs.col(j) *= f;
            }
        }
        const Eigen::PartialPivLU<Eigen::MatrixXd> lu(a);
        const double condition = luCondition(lu);
        if (!(condition > bestCondition)) continue;
        bestCondition = condition;
        bestShift = s0;
        bestK = lu.solve(cs);
        if (condition > 1e-6) break;
    }
    if (!(bestCondition > 0) || !bestK.allFinite()) return {};
    balanceMatrix(bestK);
    const Eigen::EigenSolver<Eigen::MatrixXd> solver(bestK, false);
    if (solver.info() != Eigen::Success) return {};
    const auto& nu = solver.eigenvalues();
    // The size of K, against which an eigenvalue is a finite pole or the
    // rounding of an infinite one (a block of two at infinity, behind an
    // ideal amplifier, rounds to sqrt(eps) of it).
    const double size = bestK.norm();
    std::vector<Root> poles;
    for (int i = 0; i < n; ++i) {
        const Complex v = nu(i);
        if (!(std::abs(v) > infiniteTolerance * size) || v.imag() < 0) continue;
        Complex p = bestShift - 1.0 / v;
        const double magnitude = std::abs(p);
        // Rounding residue: a pole at 0, on the frequency axis (lossless
        // LC), or a double real pole split into a pair.
        if (magnitude <= kResidueTolerance * std::fabs(bestShift)) p = 0;
        if (std::fabs(p.real()) <= kResidueTolerance * magnitude) p = {0.0, p.imag()};
        if (v.imag() == 0 || p.imag() == 0) {
            poles.push_back({p.real(), 0.0});
        } else if (std::fabs(p.imag()) <= kRealPairTolerance * magnitude) {
            poles.push_back({p.real(), 0.0});
            poles.push_back({p.real(), 0.0});
        } else {
            poles.push_back({p.real(), p.imag()});
            poles.push_back({p.real(), -p.imag()});
        }
    }
    sortByMagnitude(poles);
    return poles;
}

double geometricMean(const std::vector<double>& values, double fallback) {
    if (values.empty()) return fallback;
    double logSum = 0;
    for (double v : values) logSum += std::log(v);
    return std::exp(logSum / static_cast<double>(values.size()));
}

// exp(i pi r / Np), the angle reduced modulo the circle so that the phase
// stays exact; the sample points are t_k = unitRoot(2k + 1).
Complex unitRoot(long long r, int points) {
    return std::polar(1.0, std::numbers::pi * static_cast<double>(r % (2LL * points)) / points);
}

struct NumeratorSamples {
    std::vector<Complex> a;  // a_j = c_j rho^(j - m)
    double noise = 0;        // the rounding of the samples, the bound of theirs in a_j
};

// The coefficients a_j of N(s) = H(s) D(s) scaled by rho^-m, from the
// samples at s_k = rho t_k. Noise of a sample: what the refinement changed
// in H and the rounding of the two node voltages whose difference H is
// (a bridge's output is the small difference of two large ones), times
// |D(s_k)| / rho^m. Empty when the matrix is singular at a point.
NumeratorSamples numeratorCoefficients(MatrixResponse& response, const std::vector<Root>& poles, double rho,
                                       int points) {
    constexpr double kEpsilon = 2.220446049250313e-16;
    NumeratorSamples out;
    std::vector<Complex> values(static_cast<size_t>(points));
    for (int k = 0; k < points; ++k) {
        const Complex t = unitRoot(2 * k + 1, points);
        const MatrixResponse::Solution solution = response.solve(rho * t);
        if (!solution.solved) return {};
        Complex d = 1;
        for (const Root& p : poles) d *= t - Complex(p.re, p.im) / rho;
        values[static_cast<size_t>(k)] = solution.output * d;
        out.noise = std::max(out.noise, (std::abs(solution.correction) + 4 * kEpsilon * solution.outputTerms) *
                                            std::abs(d));
    }
    // a_j = (1/Np) sum_k v_k t_k^-j.
    std::vector<Complex> a(static_cast<size_t>(points));
    for (int j = 0; j < points; ++j) {
        Complex sum = 0;
        for (int k = 0; k < points; ++k)
            sum += values[static_cast<size_t>(k)] * std::conj(unitRoot((2LL * k + 1) * j, points));
        a[static_cast<size_t>(j)] = sum / double(points);
    }
    out.a = std::move(a);
    return out;
}

double largestMagnitude(const std::vector<Complex>& a, int upTo) {
    double largest = 0;
    for (int j = 0; j <= upTo; ++j) largest = std::max(largest, std::abs(a[static_cast<size_t>(j)].real()));
    return largest;
}

// Lowest and highest index (0 ... upTo) of a real part above `tolerance`
// times the largest; -1, -1 when there is none.
std::pair<int, int> significantRange(const std::vector<Complex>& a, int upTo, double tolerance) {
    const double limit = tolerance * largestMagnitude(a, upTo);
    int lo = -1, hi = -1;
    for (int j = 0; j <= upTo; ++j) {
        if (std::abs(a[static_cast<size_t>(j)].real()) > limit && limit > 0) {
            if (lo < 0) lo = j;
            hi = j;
        }
    }
    return {lo, hi};
}

// Rows and columns scaled to a largest entry of 1 (powers of 2, so the
// scaling is exact), the form in which the singular values compare rows of
// conductances with rows of branch equations.
DenseComplex equilibrated(DenseComplex y) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < y.rows(); ++i) y.row(i) *= inversePowerOfTwo(y.row(i).cwiseAbs().maxCoeff());
        for (int j = 0; j < y.cols(); ++j) y.col(j) *= inversePowerOfTwo(y.col(j).cwiseAbs().maxCoeff());
    }
    return y;
}

// Points of different magnitude and angle, off the axes, for the tests of a
// property that holds at every frequency or at none.
const Complex kProbePoints[] = {std::polar(1.0, 0.37), std::polar(0.31, 1.93),
                                std::polar(2.9, -1.21)};

}  // namespace

std::complex<double> evaluatePolynomial(const std::vector<double>& c, std::complex<double> s) {
    Complex v = 0;
    for (size_t k = c.size(); k-- > 0;) v = v * s + c[k];
    return v;
}

namespace {

// The rates of the diagonal (see initialFrequencyScale).
std::vector<double> diagonalRates(const CircuitMatrix& m) {
    const int n = m.matrixSize;
    std::vector<double> conductances;
    for (int i = 1; i <= n; ++i)
        if (m.g(i, i) != 0.0f && m.c(i, i) >= 0.0f) conductances.push_back(std::fabs(double(m.g(i, i))));
    const double typical = geometricMean(conductances, 1.0);
    std::vector<double> rates;
    for (int i = 1; i <= n; ++i) {
        const double g = std::fabs(double(m.g(i, i)));
        const double c = double(m.c(i, i));
        if (c == 0) continue;
        if (c < 0) rates.push_back(1.0 / (typical * -c));  // an inductor's branch row, C = -L
        else rates.push_back((g != 0 ? g : typical) / c);  // a node with capacitors
    }
    rates.erase(std::remove_if(rates.begin(), rates.end(), [](double r) { return !(std::isfinite(r) && r > 0); }),
                rates.end());
    return rates;
}

}  // namespace

double initialFrequencyScale(const CircuitMatrix& m) {
    const double rho = geometricMean(diagonalRates(m), 1.0);
    return std::isfinite(rho) && rho > 0 ? rho : 1.0;
}

std::pair<double, double> diagonalFrequencyRange(const CircuitMatrix& m) {
    const std::vector<double> rates = diagonalRates(m);
    if (rates.empty()) return {0.0, 0.0};
    const auto [lo, hi] = std::minmax_element(rates.begin(), rates.end());
    return {*lo, *hi};
}

TransferPolynomials computeTransferPolynomials(const CircuitMatrix& m, int plus, int minus,
                                               const TransferMethod& method) {
    const bool fullSampling = method.fullSampling;
    TransferPolynomials out;
    const double rho0 = initialFrequencyScale(m);
    out.poles = circuitPoles(m, rho0, method.infiniteTolerance);
    out.denominator = polynomialFromRoots(out.poles, 1.0);
    const int degree = static_cast<int>(out.poles.size());
    const int bound = std::max(degreeBound(m), degree);
    const int limit = fullSampling ? bound : std::min(bound, degree + 2);
    // Indices 0 ... limit and at least one above as a check; an even number,
    // so that no point falls on the real axis.
    const int points = (limit + 3) / 2 * 2;

    std::vector<double> magnitudes;
    for (const Root& p : out.poles)
        if (p.re != 0 || p.im != 0) magnitudes.push_back(std::hypot(p.re, p.im));
    double rho = geometricMean(magnitudes, rho0);
    MatrixResponse response(m, plus, minus);
    std::vector<Complex> a;
    double noise = 0;
    // Estimation passes accept coefficients far below the final tolerance
    // (not below the noise of the samples): they only place rho.
    constexpr double kEstimateTolerance = 1e-13;
    for (int pass = 0; pass < 12; ++pass) {
        NumeratorSamples samples = numeratorCoefficients(response, out.poles, rho, points);
        a = std::move(samples.a);
        noise = samples.noise;
        if (a.empty()) {
            // A point on a singular frequency: a slightly larger circle.
            rho *= 1.0317;
            continue;
        }
        const double size = largestMagnitude(a, limit);
        const auto [lo, hi] =
            significantRange(a, limit, size > 0 ? std::max(kEstimateTolerance, 10 * noise / size) : kEstimateTolerance);
        if (hi <= lo) break;
        const double ratio = std::pow(std::abs(a[static_cast<size_t>(lo)].real()) /
                                          std::abs(a[static_cast<size_t>(hi)].real()),
                                      1.0 / (hi - lo));
        if (!std::isfinite(ratio) || ratio <= 0) break;
        if (ratio > 0.5 && ratio < 2.0) break;
        // A step of at most six decades: the estimate from a poorly scaled
        // pass is rough, and a runaway radius would overflow the powers.
        rho *= std::clamp(ratio, 1e-6, 1e6);
    }
    out.frequencyScale = rho;
    if (a.empty()) {
        out.numerator = {0.0};
        out.finite = false;
        return out;
    }
    const double largest = largestMagnitude(a, limit);
    for (int j = 0; j < points && largest > 0; ++j) {
        const Complex v = a[static_cast<size_t>(j)];
        out.residue = std::max(out.residue, (j <= limit ? std::abs(v.imag()) : std::abs(v)) / largest);
    }
    // Below the residue tolerance, or below ten times the noise of the
    // samples, a coefficient is rounding.
    const double tolerance = largest > 0 ? std::max(kResidueTolerance, 10 * noise / largest) : kResidueTolerance;
    // More zeros than the sampling allows for: sample again with all the
    // points the rank of C may need.
    if (!fullSampling && limit < bound && out.residue > tolerance)
        return computeTransferPolynomials(m, plus, minus, {true, method.infiniteTolerance});

    const auto [lo, hi] = significantRange(a, limit, tolerance);
    const double logRho = std::log(rho);
    if (hi < 0) {
        out.numerator = {0.0};
    } else {
        out.numerator.assign(static_cast<size_t>(hi) + 1, 0.0);
        for (int j = lo; j <= hi; ++j) {
            const double v = a[static_cast<size_t>(j)].real();
            if (std::abs(v) > tolerance * largest)
                out.numerator[static_cast<size_t>(j)] = v * std::exp((degree - j) * logRho);
        }
    }
    for (const auto* list : {&out.numerator, &out.denominator})
        for (double v : *list) out.finite = out.finite && std::isfinite(v);
    return out;
}

bool isSingularEverywhere(const CircuitMatrix& m, double rho, std::vector<double>* nullVector) {
    const int n = m.matrixSize;
    if (n == 0) return false;
    bool first = true;
    for (const Complex& point : kProbePoints) {
        const DenseComplex y = equilibrated(admittance(m, rho * point));
        // Well conditioned LU factors settle it without the singular values.
        if (luCondition(Eigen::PartialPivLU<DenseComplex>(y)) > 1e-9) return false;
        Eigen::BDCSVD<DenseComplex> svd(y, Eigen::ComputeFullV);
        const auto& sigma = svd.singularValues();
        const double ratio = sigma(0) > 0 ? sigma(n - 1) / sigma(0) : 0.0;
        if (ratio >= 1e-12) return false;
        if (first && nullVector) {
            nullVector->assign(static_cast<size_t>(n), 0.0);
            for (int i = 0; i < n; ++i) (*nullVector)[static_cast<size_t>(i)] = std::abs(svd.matrixV()(i, n - 1));
        }
        first = false;
    }
    return true;
}

bool isZeroResponse(const CircuitMatrix& m, int plus, int minus, double rho) {
    MatrixResponse response(m, plus, minus);
    for (const Complex& point : kProbePoints) {
        const MatrixResponse::Solution x = response.solve(rho * point);
        if (!x.solved) return false;
        const double h = std::abs(x.output);
        if (h == 0) continue;
        if (h <= 1e-12 * x.largest && std::abs(x.correction) >= 0.1 * h) continue;
        return false;
    }
    return true;
}

}  // namespace koru
