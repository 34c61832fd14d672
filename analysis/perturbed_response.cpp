#include "analysis/perturbed_response.h"

#include <cmath>
#include <limits>
#include <memory>

#include "circuit/adjoint_sparse.h"
#include "circuit/mna_stamp.h"

namespace koru {

namespace {

using Complex = std::complex<double>;

// Solves A x = b in place by Gaussian elimination with partial pivoting on
// the largest |a|^2 of the column (no square roots), A row-major n x n in
// separate real and imaginary parts; x replaces b; `nonZero` is scratch. False when a pivot is
// exactly 0. The Monte Carlo run solves millions of small systems: this
// kernel spends its time on the elimination alone (a general LU also takes
// a norm of the matrix and square roots for its pivots).
bool solveInPlace(int n, double* ar, double* ai, double* br, double* bi, std::vector<size_t>& nonZero) {
    const size_t m = size_t(n);
    for (size_t k = 0; k < m; ++k) {
        size_t p = k;
        double best = -1;
        for (size_t i = k; i < m; ++i) {
            const double mag = ar[i * m + k] * ar[i * m + k] + ai[i * m + k] * ai[i * m + k];
            if (mag > best) best = mag, p = i;
        }
        if (!(best > 0)) return false;
        if (p != k) {
            for (size_t j = k; j < m; ++j) {
                std::swap(ar[k * m + j], ar[p * m + j]);
                std::swap(ai[k * m + j], ai[p * m + j]);
            }
            std::swap(br[k], br[p]);
            std::swap(bi[k], bi[p]);
        }
        const double invR = ar[k * m + k] / best, invI = -ai[k * m + k] / best;
        // Circuit matrices are sparse: only the pivot row's non-zero columns
        // change the rows below.
        nonZero.clear();
        for (size_t j = k + 1; j < m; ++j)
            if (ar[k * m + j] != 0 || ai[k * m + j] != 0) nonZero.push_back(j);
        for (size_t i = k + 1; i < m; ++i) {
            const double xr = ar[i * m + k], xi = ai[i * m + k];
            if (xr == 0 && xi == 0) continue;
            const double fr = xr * invR - xi * invI, fi = xr * invI + xi * invR;
            for (const size_t j : nonZero) {
                const double ur = ar[k * m + j], ui = ai[k * m + j];
                ar[i * m + j] -= fr * ur - fi * ui;
                ai[i * m + j] -= fr * ui + fi * ur;
            }
            const double vr = br[k], vi = bi[k];
            br[i] -= fr * vr - fi * vi;
            bi[i] -= fr * vi + fi * vr;
        }
    }
    for (size_t k = m; k-- > 0;) {
        double sr = br[k], si = bi[k];
        for (size_t j = k + 1; j < m; ++j) {
            sr -= ar[k * m + j] * br[j] - ai[k * m + j] * bi[j];
            si -= ar[k * m + j] * bi[j] + ai[k * m + j] * br[j];
        }
        const double dr = ar[k * m + k], di = ai[k * m + k], d = dr * dr + di * di;
        br[k] = (sr * dr + si * di) / d;
        bi[k] = (si * dr - sr * di) / d;
    }
    return true;
}

// From this many unknowns the sparse LU is the faster (an RC ladder: the
// dense elimination takes 0.86 of its time at 60 unknowns and 1.4 times
// it at 100).
constexpr int kSparseFrom = 80;

struct Shared {
    const CircuitModel* model;
    MnaSystem nominalStamp;
    // Every entry that any drawn circuit can make non-zero: the circuit's
    // matrix and the stamps at the nominal values and at other values, so
    // that no cancellation at the nominal values hides an entry.
    MnaSystem pattern;
    std::vector<double> frequencies;
};

MnaSystem patternOf(const CircuitModel& model, const MnaSystem& nominalStamp) {
    std::vector<double> other;
    for (size_t e = 0; e < model.circuit.elements.size(); ++e)
        other.push_back(model.circuit.elements[e].value * (1 + 1e-4 * double(1 + e % 7)));
    const MnaSystem moved = stampSystem(model.circuit, other);
    MnaSystem p = model.system;
    for (size_t i = 0; i < p.g.size(); ++i) {
        p.g[i] = std::abs(p.g[i]) + std::abs(nominalStamp.g[i]) + std::abs(moved.g[i]);
        p.c[i] = std::abs(p.c[i]) + std::abs(nominalStamp.c[i]) + std::abs(moved.c[i]);
    }
    return p;
}

// Small circuits: the dense elimination, faster than a sparse LU below
// kSparseFrom unknowns.
class DenseSolver {
public:
    explicit DenseSolver(std::shared_ptr<const Shared> shared)
        : shared_(std::move(shared)),
          n_(shared_->model->system.size),
          ar_(size_t(n_) * size_t(n_)),
          ai_(size_t(n_) * size_t(n_)),
          br_(size_t(n_)),
          bi_(size_t(n_)),
          excitation_(size_t(n_)) {}

    void operator()(std::span<const double> values, std::span<double> db) {
        const CircuitModel& model = *shared_->model;
        const MnaSystem& base = model.system;
        const MnaSystem drawn = stampSystem(model.circuit, values);
        g_.resize(base.g.size());
        c_.resize(base.c.size());
        for (size_t i = 0; i < base.g.size(); ++i) {
            g_[i] = base.g[i] + (drawn.g[i] - shared_->nominalStamp.g[i]);
            c_[i] = base.c[i] + (drawn.c[i] - shared_->nominalStamp.c[i]);
        }
        for (int i = 1; i <= n_; ++i)
            excitation_[size_t(i - 1)] =
                base.excitation[size_t(i)] + (drawn.excitation[size_t(i)] - shared_->nominalStamp.excitation[size_t(i)]);
        const int plus = model.table.outputIndexPlus, minus = model.table.outputIndexMinus;
        const size_t stride = size_t(n_) + 1;
        for (size_t k = 0; k < shared_->frequencies.size() && k < db.size(); ++k) {
            const double w = shared_->frequencies[k];
            const size_t n = size_t(n_);
            for (size_t i = 0; i < n; ++i) {
                for (size_t j = 0; j < n; ++j) {
                    const size_t at = (i + 1) * stride + (j + 1);
                    ar_[i * n + j] = g_[at];
                    ai_[i * n + j] = w * c_[at];
                }
                br_[i] = excitation_[i];
                bi_[i] = 0;
            }
            db[k] = std::numeric_limits<double>::quiet_NaN();
            if (!solveInPlace(n_, ar_.data(), ai_.data(), br_.data(), bi_.data(), nonZero_)) continue;
            auto node = [&](int index) { return index > 0 ? Complex(br_[size_t(index - 1)], bi_[size_t(index - 1)]) : Complex(0.0); };
            const Complex h = node(plus) - node(minus);
            const double m = std::abs(h);
            if (m > 0 && std::isfinite(m)) db[k] = 20 * std::log10(m);
        }
    }

private:
    std::shared_ptr<const Shared> shared_;
    int n_;
    std::vector<double> ar_, ai_, br_, bi_, excitation_;
    std::vector<double> g_, c_;
    std::vector<size_t> nonZero_;
};

// Larger circuits: the sparse LU, whose cost grows with the entries.
class SparseSolver {
public:
    explicit SparseSolver(std::shared_ptr<const Shared> shared)
        : shared_(std::move(shared)),
          system_(shared_->pattern),
          sparse_(system_, shared_->model->table.outputIndexPlus, shared_->model->table.outputIndexMinus) {}

    void operator()(std::span<const double> values, std::span<double> db) {
        const CircuitModel& model = *shared_->model;
        const MnaSystem& base = model.system;
        const MnaSystem& nominal = shared_->nominalStamp;
        const MnaSystem drawn = stampSystem(model.circuit, values);
        for (size_t i = 0; i < base.g.size(); ++i) {
            system_.g[i] = base.g[i] + (drawn.g[i] - nominal.g[i]);
            system_.c[i] = base.c[i] + (drawn.c[i] - nominal.c[i]);
        }
        for (size_t i = 0; i < base.excitation.size(); ++i)
            system_.excitation[i] = base.excitation[i] + (drawn.excitation[i] - nominal.excitation[i]);
        for (size_t k = 0; k < shared_->frequencies.size() && k < db.size(); ++k) {
            db[k] = std::numeric_limits<double>::quiet_NaN();
            const std::optional<std::complex<double>> h = sparse_.response({0.0, shared_->frequencies[k]});
            if (!h) continue;
            const double m = std::abs(*h);
            if (m > 0 && std::isfinite(m)) db[k] = 20 * std::log10(m);
        }
    }

private:
    std::shared_ptr<const Shared> shared_;
    // The drawn circuit; the sparse solver reads its values at each solve
    // and took its pattern from `pattern` when made.
    MnaSystem system_;
    SparseAdjointSolver sparse_;
};

}  // namespace

std::optional<PerturbedSolverFactory> circuitResponseSolver(const CircuitModel& model,
                                                            const std::vector<double>& frequencies) {
    MnaSystem nominalStamp = stampSystem(model.circuit);
    if (nominalStamp.size != model.system.size || nominalStamp.g.size() != model.system.g.size() ||
        model.system.size == 0)
        return std::nullopt;
    MnaSystem pattern = patternOf(model, nominalStamp);
    auto shared = std::make_shared<Shared>(Shared{&model, std::move(nominalStamp), std::move(pattern), frequencies});
    const MnaSystem& s = shared->nominalStamp;
    const int plus = model.table.outputIndexPlus, minus = model.table.outputIndexMinus;
    if (plus < 0 || plus > s.size || minus < 0 || minus > s.size) return std::nullopt;
    std::shared_ptr<const Shared> constShared = shared;
    if (s.size < kSparseFrom) {
        return PerturbedSolverFactory([constShared] {
            auto solver = std::make_shared<DenseSolver>(constShared);
            return PerturbedSolver([solver](std::span<const double> values, std::span<double> db) { (*solver)(values, db); });
        });
    }
    return PerturbedSolverFactory([constShared] {
        auto solver = std::make_shared<SparseSolver>(constShared);
        return PerturbedSolver([solver](std::span<const double> values, std::span<double> db) { (*solver)(values, db); });
    });
}

}  // namespace koru
