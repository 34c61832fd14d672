#include "tools/import/transfer_polynomials.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numbers>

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

Complex determinant(const DenseComplex& a) {
    if (a.rows() == 0) return 1.0;
    return Eigen::PartialPivLU<DenseComplex>(a).determinant();
}

// -det [Y b; c^T 0] = det Y * (c^T Y^-1 b).
Complex borderedNumerator(const CircuitMatrix& m, const DenseComplex& y, int plus, int minus) {
    const int n = m.matrixSize;
    DenseComplex a = DenseComplex::Zero(n + 1, n + 1);
    a.topLeftCorner(n, n) = y;
    for (int i = 1; i <= n; ++i) a(i - 1, n) = double(m.excitation[static_cast<size_t>(i)]);
    if (plus > 0) a(n, plus - 1) += 1.0;
    if (minus > 0) a(n, minus - 1) -= 1.0;
    return -determinant(a);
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

struct Samples {
    std::vector<Complex> d, nu;  // scaled coefficients a_j, j = 0 ... Np - 1
};

Samples sampleOnCircle(const CircuitMatrix& m, int plus, int minus, double rho, int points) {
    std::vector<Complex> dValues(static_cast<size_t>(points)), nValues(static_cast<size_t>(points));
    for (int k = 0; k < points; ++k) {
        const double angle = 2 * std::numbers::pi * k / points;
        const Complex s = std::polar(rho, angle);
        const DenseComplex y = admittance(m, s);
        dValues[static_cast<size_t>(k)] = determinant(y);
        nValues[static_cast<size_t>(k)] = borderedNumerator(m, y, plus, minus);
    }
    Samples out;
    out.d.resize(static_cast<size_t>(points));
    out.nu.resize(static_cast<size_t>(points));
    for (int j = 0; j < points; ++j) {
        Complex sd = 0, sn = 0;
        for (int k = 0; k < points; ++k) {
            // The angle reduced modulo the circle keeps the phase exact.
            const double angle = -2 * std::numbers::pi * ((static_cast<long long>(j) * k) % points) / points;
            const Complex w = std::polar(1.0, angle);
            sd += dValues[static_cast<size_t>(k)] * w;
            sn += nValues[static_cast<size_t>(k)] * w;
        }
        out.d[static_cast<size_t>(j)] = sd / double(points);
        out.nu[static_cast<size_t>(j)] = sn / double(points);
    }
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

// The unscaled coefficients c_j = a_j / rho^j of the significant range.
std::vector<double> unscale(const std::vector<Complex>& a, int upTo, double rho) {
    const auto [lo, hi] = significantRange(a, upTo, kResidueTolerance);
    if (hi < 0) return {0.0};
    const double limit = kResidueTolerance * largestMagnitude(a, upTo);
    std::vector<double> c(static_cast<size_t>(hi) + 1, 0.0);
    for (int j = 0; j <= hi; ++j) {
        const double v = a[static_cast<size_t>(j)].real();
        c[static_cast<size_t>(j)] = std::abs(v) > limit ? v / std::pow(rho, j) : 0.0;
    }
    return c;
}

double geometricMean(const std::vector<double>& values, double fallback) {
    if (values.empty()) return fallback;
    double logSum = 0;
    for (double v : values) logSum += std::log(v);
    return std::exp(logSum / static_cast<double>(values.size()));
}

// Rows and columns scaled to a largest entry of 1 (powers of 2, so the
// scaling is exact), the form in which the singular values compare rows of
// conductances with rows of branch equations.
DenseComplex equilibrated(DenseComplex y) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < y.rows(); ++i) {
            const double big = y.row(i).cwiseAbs().maxCoeff();
            if (big > 0) y.row(i) *= std::exp2(-std::round(std::log2(big)));
        }
        for (int j = 0; j < y.cols(); ++j) {
            const double big = y.col(j).cwiseAbs().maxCoeff();
            if (big > 0) y.col(j) *= std::exp2(-std::round(std::log2(big)));
        }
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

double initialFrequencyScale(const CircuitMatrix& m) {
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
    const double rho = geometricMean(rates, 1.0);
    return std::isfinite(rho) && rho > 0 ? rho : 1.0;
}

TransferPolynomials computeTransferPolynomials(const CircuitMatrix& m, int plus, int minus) {
    const int bound = degreeBound(m);
    const int points = 2 * bound + 2;
    double rho = initialFrequencyScale(m);
    Samples samples;
    // Estimation passes accept coefficients far below the final tolerance:
    // they only place rho.
    constexpr double kEstimateTolerance = 1e-13;
    for (int pass = 0; pass < 12; ++pass) {
        samples = sampleOnCircle(m, plus, minus, rho, points);
        const auto [lo, hi] = significantRange(samples.d, bound, kEstimateTolerance);
        if (hi <= lo) break;
        const double ratio = std::pow(std::abs(samples.d[static_cast<size_t>(lo)].real()) /
                                          std::abs(samples.d[static_cast<size_t>(hi)].real()),
                                      1.0 / (hi - lo));
        if (!std::isfinite(ratio) || ratio <= 0) break;
        if (ratio > 0.5 && ratio < 2.0) break;
        // A step of at most six decades: the estimate from a poorly scaled
        // pass is rough, and a runaway radius would overflow the powers.
        rho *= std::clamp(ratio, 1e-6, 1e6);
    }

    TransferPolynomials out;
    out.frequencyScale = rho;
    // The check of the method: imaginary parts and the coefficients above
    // the bound, relative to the largest coefficient.
    for (const auto* a : {&samples.d, &samples.nu}) {
        const double largest = largestMagnitude(*a, bound);
        if (largest == 0) continue;
        for (int j = 0; j < points; ++j) {
            const Complex v = (*a)[static_cast<size_t>(j)];
            const double r = j <= bound ? std::abs(v.imag()) : std::abs(v);
            out.residue = std::max(out.residue, r / largest);
        }
    }
    out.denominator = unscale(samples.d, bound, rho);
    out.numerator = unscale(samples.nu, bound, rho);
    const double lead = out.denominator.back();
    if (lead != 0) {
        for (double& c : out.denominator) c /= lead;
        for (double& c : out.numerator) c /= lead;
    }
    return out;
}

bool isSingularEverywhere(const CircuitMatrix& m, double rho, std::vector<double>* nullVector) {
    const int n = m.matrixSize;
    if (n == 0) return false;
    bool first = true;
    for (const Complex& point : kProbePoints) {
        const DenseComplex y = equilibrated(admittance(m, rho * point));
        Eigen::JacobiSVD<DenseComplex> svd(y, Eigen::ComputeFullV);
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
    const int n = m.matrixSize;
    Eigen::VectorXcd b(n);
    for (int i = 1; i <= n; ++i) b(i - 1) = double(m.excitation[static_cast<size_t>(i)]);
    for (const Complex& point : kProbePoints) {
        const Eigen::VectorXcd x = Eigen::PartialPivLU<DenseComplex>(admittance(m, rho * point)).solve(b);
        const Complex h = (plus > 0 ? x(plus - 1) : 0.0) - (minus > 0 ? x(minus - 1) : 0.0);
        const double largest = n > 0 ? x.cwiseAbs().maxCoeff() : 0.0;
        if (!(std::abs(h) <= 1e-12 * largest)) return false;
    }
    return true;
}

}  // namespace koru
