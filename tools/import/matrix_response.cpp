#include "tools/import/matrix_response.h"

#include <Eigen/SparseLU>
#include <vector>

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

    // Y(s) into the factors; false where it is singular.
    bool factorize(Complex s);

    Complex output(const Eigen::VectorXcd& x) const {
        return (plus > 0 ? x(plus - 1) : Complex(0)) - (minus > 0 ? x(minus - 1) : Complex(0));
    }
};

MatrixResponse::MatrixResponse(const MnaSystem& m, int plus, int minus) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.n = m.size;
    d.plus = plus;
    d.minus = minus;
    for (int j = 1; j <= d.n; ++j)
        for (int i = 1; i <= d.n; ++i)
            if (m.gAt(i, j) != 0 || m.cAt(i, j) != 0) d.entries.push_back({i - 1, j - 1, m.gAt(i, j), m.cAt(i, j)});
    d.excitation.resize(d.n);
    for (int i = 1; i <= d.n; ++i) d.excitation(i - 1) = m.excitation[static_cast<size_t>(i)];
    std::vector<Eigen::Triplet<Complex>> triplets;
    for (const Impl::Entry& e : d.entries) triplets.emplace_back(e.row, e.column, Complex(1));
    d.y.resize(d.n, d.n);
    d.y.setFromTriplets(triplets.begin(), triplets.end());
    d.y.makeCompressed();
}

MatrixResponse::~MatrixResponse() = default;

bool MatrixResponse::Impl::factorize(Complex s) {
    if (n == 0) return false;
    // The entries are stored in the order the pattern was built (column
    // by column, rows ascending), which is the compressed order.
    Complex* values = y.valuePtr();
    for (size_t k = 0; k < entries.size(); ++k) values[k] = entries[k].g + s * entries[k].c;
    if (!analysed) {
        lu.analyzePattern(y);
        analysed = true;
    }
    lu.factorize(y);
    return lu.info() == Eigen::Success;
}

MatrixResponse::Projection MatrixResponse::project(Complex s, const std::vector<double>& u,
                                                   const std::vector<double>& v) {
    Impl& d = *impl_;
    Projection out;
    if (!d.factorize(s) || static_cast<int>(u.size()) != d.n || static_cast<int>(v.size()) != d.n) return out;
    Eigen::VectorXcd vv(d.n), uu(d.n);
    for (int i = 0; i < d.n; ++i) {
        vv(i) = v[static_cast<size_t>(i)];
        uu(i) = u[static_cast<size_t>(i)];
    }
    const Eigen::VectorXcd x = d.lu.solve(vv);
    const Eigen::VectorXcd y = d.lu.transpose().solve(uu);
    Eigen::VectorXcd cx = Eigen::VectorXcd::Zero(d.n);
    for (const Impl::Entry& e : d.entries) cx(e.row) += e.c * x(e.column);
    out.value = (uu.transpose() * x)(0);
    out.slope = -(y.transpose() * cx)(0);
    out.solved = std::isfinite(std::abs(out.value)) && std::isfinite(std::abs(out.slope));
    return out;
}

MatrixResponse::Solution MatrixResponse::solve(Complex s) {
    Impl& d = *impl_;
    Solution out;
    if (!d.factorize(s)) return out;
    Eigen::VectorXcd x = d.lu.solve(d.excitation);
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
    const Eigen::VectorXcd dx = d.lu.solve(residual);
    out.correction = d.output(dx);
    x += dx;
    out.output = d.output(x);
    out.outputTerms = (d.plus > 0 ? std::abs(x(d.plus - 1)) : 0.0) + (d.minus > 0 ? std::abs(x(d.minus - 1)) : 0.0);
    out.largest = x.cwiseAbs().maxCoeff();
    out.solved = std::isfinite(out.largest);
    return out;
}

}  // namespace koru
