#include "analysis/perturbed_response.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "circuit/adjoint_sparse.h"
#include "circuit/banded_lu.h"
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
        // Starting below 0 makes a column of NaN fail as well: no comparison with NaN succeeds,
        // best stays -1 and the pivot test rejects it.
        double best = -1;
        for (size_t i = k; i < m; ++i) {
            const double mag = ar[i * m + k] * ar[i * m + k] + ai[i * m + k] * ai[i * m + k];
            if (mag > best) best = mag, p = i;
        }
        if (!(best > 0)) return false;
        if (p != k) {
            // Columns left of k hold eliminated entries that are not cleared but are never read
            // again, so the swap can start at k.
            for (size_t j = k; j < m; ++j) {
                std::swap(ar[k * m + j], ar[p * m + j]);
                std::swap(ai[k * m + j], ai[p * m + j]);
            }
            std::swap(br[k], br[p]);
            std::swap(bi[k], bi[p]);
        }
        // The inverse is conj(pivot) / |pivot|^2, and best already holds the square: a pivot 3 +
        // 4j has best = 25 and inverse 0.12 - 0.16j.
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
    // Back substitution from the last row up: entries of b after k already hold solved unknowns,
    // while entry k still holds its right-hand side. The forward pass accepted only pivots with a
    // squared magnitude above 0, so d does not divide by 0.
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

    void operator()(std::span<const double> values, size_t first, std::span<double> db) {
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
        for (size_t k = 0; first + k < shared_->frequencies.size() && k < db.size(); ++k) {
            const double w = shared_->frequencies[first + k];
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

    void operator()(std::span<const double> values, size_t first, std::span<double> db) {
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
        sparse_.readValues();
        for (size_t k = 0; first + k < shared_->frequencies.size() && k < db.size(); ++k) {
            db[k] = std::numeric_limits<double>::quiet_NaN();
            const std::optional<std::complex<double>> h = sparse_.response({0.0, shared_->frequencies[first + k]});
            if (!h) continue;
            const double m = std::abs(*h);
            if (m > 0 && std::isfinite(m)) db[k] = 20 * std::log10(m);
        }
    }

private:
    std::shared_ptr<const Shared> shared_;
    // The drawn circuit; the sparse solver reads its values after each
    // draw and took its pattern from `pattern` when made.
    MnaSystem system_;
    SparseAdjointSolver sparse_;
};

// Circuits whose renumbered matrix is a narrow band (ladders, chains of
// stages): the band solver, whose cost grows as n. The drawn circuit is
// stamped entry by entry into the pattern's entries only, in the order of
// stampSystem, so that its values are those of the dense stamp to the bit.
struct BandPlan {
    BandOrdering ordering;
    // The pattern's entries (1-based matrix indices) and their place in
    // the band; the circuit's own values and the nominal stamp there.
    std::vector<size_t> slot;
    std::vector<double> baseG, baseC, nominalG, nominalC;
    std::vector<double> baseExcitation, nominalExcitation;  // 0 ... n
    // Where each contribution of forEachStamp lands, in call order: an
    // entry, an excitation row (-1 - row) or nowhere (row or column 0).
    std::vector<long> destination;
    std::vector<StampPart> part;
    int plus = 0, minus = 0;
};

class BandSolver {
public:
    BandSolver(std::shared_ptr<const Shared> shared, std::shared_ptr<const BandPlan> plan)
        : shared_(std::move(shared)),
          plan_(std::move(plan)),
          band_(shared_->model->system.size, plan_->ordering.lower, plan_->ordering.upper),
          g_(plan_->slot.size()),
          c_(plan_->slot.size()),
          excitation_(plan_->baseExcitation.size()) {}

    void operator()(std::span<const double> values, size_t first, std::span<double> db) {
        const BandPlan& plan = *plan_;
        std::fill(g_.begin(), g_.end(), 0.0);
        std::fill(c_.begin(), c_.end(), 0.0);
        std::fill(excitation_.begin(), excitation_.end(), 0.0);
        size_t call = 0;
        forEachStamp(shared_->model->circuit, values, [&](StampPart, int, int, double v) {
            const long to = plan.destination[call];
            const StampPart part = plan.part[call++];
            if (part == StampPart::excitation) excitation_[size_t(-1 - to)] += v;
            else if (to >= 0) (part == StampPart::g ? g_ : c_)[size_t(to)] += v;
        });
        for (size_t e = 0; e < g_.size(); ++e) {
            g_[e] = plan.baseG[e] + (g_[e] - plan.nominalG[e]);
            c_[e] = plan.baseC[e] + (c_[e] - plan.nominalC[e]);
        }
        for (size_t i = 0; i < excitation_.size(); ++i)
            excitation_[i] = plan.baseExcitation[i] + (excitation_[i] - plan.nominalExcitation[i]);
        const std::vector<int>& position = plan.ordering.position;
        const int n = band_.size();
        constexpr size_t lanes = BandedComplexSystem::kLanes;
        const size_t count = std::min(db.size(), shared_->frequencies.size() - std::min(first, shared_->frequencies.size()));
        for (size_t from = 0; from < count; from += lanes) {
            // Up to `lanes` frequencies at once; unused lanes repeat the last.
            double w[BandedComplexSystem::kLanes];
            for (size_t l = 0; l < lanes; ++l) w[l] = shared_->frequencies[first + std::min(from + l, count - 1)];
            band_.clear();
            double* re = band_.re();
            double* im = band_.im();
            for (size_t e = 0; e < g_.size(); ++e) {
                const size_t at = plan.slot[e] * lanes;
                for (size_t l = 0; l < lanes; ++l) {
                    re[at + l] = g_[e];
                    im[at + l] = w[l] * c_[e];
                }
            }
            for (int i = 1; i <= n; ++i)
                for (size_t l = 0; l < lanes; ++l)
                    band_.rhsRe()[size_t(position[size_t(i - 1)]) * lanes + l] = excitation_[size_t(i)];
            band_.solve();
            for (size_t l = 0; l < lanes && from + l < count; ++l) {
                auto node = [&](int index) {
                    if (index <= 0) return Complex(0.0);
                    const size_t at = size_t(position[size_t(index - 1)]) * lanes + l;
                    return Complex(band_.rhsRe()[at], band_.rhsIm()[at]);
                };
                double& out = db[from + l];
                out = std::numeric_limits<double>::quiet_NaN();
                if (!band_.solved(int(l))) continue;
                const double m = std::abs(node(plan.plus) - node(plan.minus));
                if (m > 0 && std::isfinite(m)) out = 20 * std::log10(m);
            }
        }
    }

private:
    std::shared_ptr<const Shared> shared_;
    std::shared_ptr<const BandPlan> plan_;
    BandedComplexSystem band_;
    std::vector<double> g_, c_, excitation_;
};

// The band plan of the circuit, or nothing when its band is too wide to
// beat the dense or sparse elimination.
std::shared_ptr<const BandPlan> bandPlanOf(const Shared& shared) {
    const CircuitModel& model = *shared.model;
    const MnaSystem& base = model.system;
    const int n = base.size;
    const size_t side = size_t(n) + 1;
    std::vector<std::pair<int, int>> entries;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            if (shared.pattern.gAt(i, j) != 0 || shared.pattern.cAt(i, j) != 0) entries.emplace_back(i - 1, j - 1);
    auto plan = std::make_shared<BandPlan>();
    plan->ordering = bandOrdering(n, entries);
    const int width = plan->ordering.lower + plan->ordering.upper + 1;
    if (width > std::max(16, n / 8)) return nullptr;
    BandedComplexSystem layout(n, plan->ordering.lower, plan->ordering.upper);
    std::vector<long> entryOf(side * side, -1);
    for (const auto& [i, j] : entries) {
        entryOf[size_t(i + 1) * side + size_t(j + 1)] = long(plan->slot.size());
        plan->slot.push_back(layout.at(plan->ordering.position[size_t(i)], plan->ordering.position[size_t(j)]));
        plan->baseG.push_back(base.gAt(i + 1, j + 1));
        plan->baseC.push_back(base.cAt(i + 1, j + 1));
        plan->nominalG.push_back(shared.nominalStamp.gAt(i + 1, j + 1));
        plan->nominalC.push_back(shared.nominalStamp.cAt(i + 1, j + 1));
    }
    plan->baseExcitation = base.excitation;
    plan->nominalExcitation = shared.nominalStamp.excitation;
    forEachStamp(model.circuit, {}, [&](StampPart part, int row, int column, double) {
        plan->part.push_back(part);
        if (part == StampPart::excitation) plan->destination.push_back(-1 - long(row));
        else plan->destination.push_back(row > 0 && column > 0 ? entryOf[size_t(row) * side + size_t(column)] : -1);
    });
    plan->plus = model.table.outputIndexPlus;
    plan->minus = model.table.outputIndexMinus;
    return plan;
}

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
    if (std::shared_ptr<const BandPlan> plan = bandPlanOf(*shared)) {
        return PerturbedSolverFactory([constShared, plan] {
            auto solver = std::make_shared<BandSolver>(constShared, plan);
            return PerturbedSolver([solver](std::span<const double> values, size_t first, std::span<double> db) {
                (*solver)(values, first, db);
            });
        });
    }
    if (s.size < kSparseFrom) {
        return PerturbedSolverFactory([constShared] {
            auto solver = std::make_shared<DenseSolver>(constShared);
            return PerturbedSolver([solver](std::span<const double> values, size_t first, std::span<double> db) {
                (*solver)(values, first, db);
            });
        });
    }
    return PerturbedSolverFactory([constShared] {
        auto solver = std::make_shared<SparseSolver>(constShared);
        return PerturbedSolver([solver](std::span<const double> values, size_t first, std::span<double> db) {
                (*solver)(values, first, db);
            });
    });
}

}  // namespace koru
