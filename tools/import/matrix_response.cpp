#include "tools/import/matrix_response.h"

#include <Eigen/SparseLU>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "circuit/band_lu.h"

namespace koru {

using Complex = std::complex<double>;
using LongComplex = std::complex<long double>;

struct MatrixResponse::Impl {
    struct Entry {
        int row, column;
        double g, c;
    };
    int n = 0, plus = 0, minus = 0;
    std::vector<Entry> entries;  // the non-zero entries of G or C, column-major
    Eigen::VectorXcd excitation;
    Eigen::SparseMatrix<Complex> y;
    Eigen::SparseLU<Eigen::SparseMatrix<Complex>, Eigen::COLAMDOrdering<int>> lu;
    bool analysed = false;
    std::optional<BandLu> band;  // where the band is narrow
    bool banded = false;         // the last factorize() used the band
    std::vector<Complex> values, work;

    // Y(s) into the factors (the band's where `normwise` allows it and the
    // band is narrow); false where it is singular.
    bool factorize(Complex s, bool normwise = false);
    // x = Y^-1 x with the factors of the last factorize().
    void solveInPlace(Eigen::VectorXcd& x) {
        if (!banded) {
            x = lu.solve(x).eval();
            return;
        }
        work.assign(x.data(), x.data() + x.size());
        band->solve(work);
        for (Eigen::Index i = 0; i < x.size(); ++i) x(i) = work[static_cast<size_t>(i)];
    }

    // The unknowns count from 1 and x from 0, hence the shift; index 0 is the reference node and
    // contributes 0.
    Complex output(const Eigen::VectorXcd& x) const {
        return (plus > 0 ? x(plus - 1) : Complex(0)) - (minus > 0 ? x(minus - 1) : Complex(0));
    }
};

MatrixResponse::MatrixResponse(const MnaSystem& m, int plus, int minus) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.n = m.size;
    d.plus = plus;
    d.minus = minus;
    for (const MnaEntry& e : nonZeroEntries(m)) d.entries.push_back({e.row - 1, e.column - 1, e.g, e.c});
    d.excitation.resize(d.n);
    for (int i = 1; i <= d.n; ++i) d.excitation(i - 1) = m.excitation[static_cast<size_t>(i)];
    std::vector<Eigen::Triplet<Complex>> triplets;
    for (const Impl::Entry& e : d.entries) triplets.emplace_back(e.row, e.column, Complex(1));
    d.y.resize(d.n, d.n);
    d.y.setFromTriplets(triplets.begin(), triplets.end());
    d.y.makeCompressed();
    std::vector<int> rows, columns;
    for (const Impl::Entry& e : d.entries) {
        rows.push_back(e.row);
        columns.push_back(e.column);
    }
    if (BandLu band(d.n, rows, columns); band.narrow()) d.band = std::move(band);
}

MatrixResponse::~MatrixResponse() = default;

bool MatrixResponse::Impl::factorize(Complex s, bool normwise) {
    if (n == 0) return false;
    banded = normwise && band;
    // The entries are stored in the order the pattern was built (column
    // by column, rows ascending), which is the compressed order.
    if (banded) {
        values.resize(entries.size());
        for (size_t k = 0; k < entries.size(); ++k) values[k] = entries[k].g + s * entries[k].c;
        return band->factor(values);
    }
    Complex* stored = y.valuePtr();
    for (size_t k = 0; k < entries.size(); ++k) stored[k] = entries[k].g + s * entries[k].c;
    if (!analysed) {
        lu.analyzePattern(y);
        analysed = true;
    }
    lu.factorize(y);
    return lu.info() == Eigen::Success;
}

MatrixResponse::Projection MatrixResponse::project(Complex s, const std::vector<double>& u,
                                                   const std::vector<double>& v, Accuracy accuracy) {
    Impl& d = *impl_;
    Projection out;
    if (!d.factorize(s, accuracy == Accuracy::normwise) || static_cast<int>(u.size()) != d.n || static_cast<int>(v.size()) != d.n) return out;
    // g = u^T x with x = Y^-1 v, g' = -u^T w with w = Y^-1 C x: two solves
    // with the same factors.
    Eigen::VectorXcd x(d.n);
    for (int i = 0; i < d.n; ++i) x(i) = v[static_cast<size_t>(i)];
    d.solveInPlace(x);
    Eigen::VectorXcd w = Eigen::VectorXcd::Zero(d.n);
    for (const Impl::Entry& e : d.entries) w(e.row) += e.c * x(e.column);
    d.solveInPlace(w);
    out.value = 0;
    out.slope = 0;
    for (int i = 0; i < d.n; ++i) {
        out.value += u[static_cast<size_t>(i)] * x(i);
        out.slope -= u[static_cast<size_t>(i)] * w(i);
    }
    out.solved = std::isfinite(std::abs(out.value)) && std::isfinite(std::abs(out.slope));
    return out;
}

MatrixResponse::Solution MatrixResponse::solve(Complex s) {
    Impl& d = *impl_;
    Solution out;
    if (!d.factorize(s)) return out;
    Eigen::VectorXcd x = d.excitation;
    d.solveInPlace(x);
    if (!x.allFinite()) return out;
    // r = b - Y x in long double.
    std::vector<LongComplex> r(static_cast<size_t>(d.n));
    for (int i = 0; i < d.n; ++i) r[static_cast<size_t>(i)] = LongComplex(d.excitation(i));
    const LongComplex ls(s.real(), s.imag());
    for (const Impl::Entry& e : d.entries)
        r[static_cast<size_t>(e.row)] -= (static_cast<long double>(e.g) + ls * static_cast<long double>(e.c)) *
                                          LongComplex(x(e.column));
    Eigen::VectorXcd residual(d.n);
    for (int i = 0; i < d.n; ++i) residual(i) = Complex(r[static_cast<size_t>(i)]);
    Eigen::VectorXcd dx = residual;
    d.solveInPlace(dx);
    out.correction = d.output(dx);
    x += dx;
    out.output = d.output(x);
    out.outputTerms = (d.plus > 0 ? std::abs(x(d.plus - 1)) : 0.0) + (d.minus > 0 ? std::abs(x(d.minus - 1)) : 0.0);
    out.largest = x.cwiseAbs().maxCoeff();
    out.solved = std::isfinite(out.largest);
    return out;
}
}  // namespace koru
