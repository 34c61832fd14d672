#include "analysis/circuit_time_function.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "circuit/adjoint_sparse.h"
#include "circuit/pencil_eigenvalues.h"
#include "platform/pc.h"

namespace koru {

namespace {

using Complex = std::complex<double>;
using Vector = std::vector<Complex>;

// Poles closer than this (relative) whose eigenvalue condition exceeds
// illConditioned are one repeated pole: QZ splits a Jordan block of m into
// a cluster about eps^(1/m) wide (1E-3 for m = 5) whose eigenvectors are
// nearly parallel, while close but distinct poles (a long ladder's, some
// 1E-5 apart) keep well-conditioned ones.
constexpr double clusterTolerance = 1e-3;
constexpr double illConditioned = 1e6;
constexpr int circlePoints = 64;

bool finite(Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

Complex dot(const Vector& a, const Vector& b) {
    Complex sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

// The circuit's pencil: its entries, excitation b and output selector c
// (0-based), and the dense matrices for QZ.
struct Pencil {
    struct Entry {
        int row, column;
        double g, c;
    };
    int n = 0;
    std::vector<Entry> entries;
    Vector b, selector;
    Eigen::MatrixXd g, c;

    Pencil(const MnaSystem& system, int plus, int minus) : n(system.size) {
        g = Eigen::MatrixXd::Zero(n, n);
        c = Eigen::MatrixXd::Zero(n, n);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                g(i - 1, j - 1) = system.gAt(i, j);
                c(i - 1, j - 1) = system.cAt(i, j);
                if (system.gAt(i, j) != 0 || system.cAt(i, j) != 0)
                    entries.push_back({i - 1, j - 1, system.gAt(i, j), system.cAt(i, j)});
            }
        b.assign(size_t(n), 0.0);
        selector.assign(size_t(n), 0.0);
        for (int i = 1; i <= n; ++i) b[size_t(i - 1)] = system.excitation[size_t(i)];
        if (plus > 0) selector[size_t(plus - 1)] += 1.0;
        if (minus > 0) selector[size_t(minus - 1)] -= 1.0;
    }

    Vector timesC(const Vector& x) const {
        Vector out(size_t(n), 0.0);
        for (const Entry& e : entries) out[size_t(e.row)] += e.c * x[size_t(e.column)];
        return out;
    }
    Vector timesCTransposed(const Vector& y) const {
        Vector out(size_t(n), 0.0);
        for (const Entry& e : entries) out[size_t(e.column)] += e.c * y[size_t(e.row)];
        return out;
    }

    // The finite eigenvalues, at a frequency scale of their own: QZ's
    // balancing at rho = 1 first, again at the geometric mean of the
    // magnitudes when that lies far from 1.
    static std::vector<Complex> eigenvalues(const Eigen::MatrixXd& g, const Eigen::MatrixXd& c) {
        PencilEigenvalues e = finitePencilEigenvalues(g, c, 1.0);
        if (!e.regular) throw FatalError("the circuit's matrix is singular at every frequency: no poles, no time response");
        double logSum = 0;
        int count = 0;
        for (const Complex& p : e.values)
            if (std::abs(p) > 0 && std::isfinite(std::abs(p))) logSum += std::log(std::abs(p)), ++count;
        const double rho = count > 0 ? std::exp(logSum / count) : 1.0;
        if (rho < 1e-2 || rho > 1e2) {
            PencilEigenvalues again = finitePencilEigenvalues(g, c, rho);
            if (again.regular) e = again;
        }
        return e.values;
    }

    // The number of finite zeros: those of the bordered pencil.
    int zeroCount() const {
        Eigen::MatrixXd gb = Eigen::MatrixXd::Zero(n + 1, n + 1), cb = Eigen::MatrixXd::Zero(n + 1, n + 1);
        gb.topLeftCorner(n, n) = g;
        cb.topLeftCorner(n, n) = c;
        for (int i = 0; i < n; ++i) {
            gb(i, n) = b[size_t(i)].real();
            gb(n, i) = selector[size_t(i)].real();
        }
        const PencilEigenvalues e = finitePencilEigenvalues(gb, cb, 1.0);
        return e.regular ? static_cast<int>(e.values.size()) : 0;
    }
};

// Fixed pseudo-random starting vectors, the same every run, so that no
// mode is missed by them.
Vector startingVector(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(1.0, 2.0);
    Vector v(static_cast<size_t>(n));
    for (Complex& x : v) x = unit(random) * ((random() & 1) ? 1.0 : -1.0);
    return v;
}

double largestMagnitude(const Vector& v) {
    double m = 0;
    for (const Complex& x : v) m = std::max(m, std::abs(x));
    return m;
}

// A simple pole polished by two-sided Rayleigh quotient iteration (x <-
// Y(p)^-1 C x, y <- Y(p)^-T C^T y, the generalized problem's inverse
// iteration), and its residue. `reach` bounds the steps (a part of the distance to the nearest
// other pole), so that the iteration cannot move to a neighbour; a pole at
// s = 0 (exact from the pencil's deflation) stays there, its vectors found
// by inverse iteration at `hair`. False when the circuit cannot be solved
// near the pole.
bool polishSimplePole(Complex& pole, Complex& residue, double& condition, double reach, double hair,
                      const Pencil& pencil, SparseAdjointSolver& solver, Vector u, Vector v) {
    const bool real = pole.imag() == 0;
    const bool fixed = pole == 0.0;
    bool have = false;
    for (int iteration = 0; iteration < 8; ++iteration) {
        // At an eigenvalue itself the LU may meet a zero pivot: a hair away
        // (the vectors converge all the same, by the ratio of that hair to
        // the distance of the other eigenvalues, at every iteration).
        Complex shift = fixed ? Complex(hair, 0) : pole;
        if (!solver.factorAt(shift)) {
            shift += fixed ? hair : std::abs(shift) * 1e-12;
            if (!solver.factorAt(shift)) break;
        }
        Vector x = u, y = v;
        solver.factors().solve(x);
        solver.factors().solveTransposed(y);
        const double sx = largestMagnitude(x), sy = largestMagnitude(y);
        if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) break;
        for (Complex& e : x) e /= sx;
        for (Complex& e : y) e /= sy;
        const Vector cx = pencil.timesC(x);
        const Complex yCx = dot(y, cx);
        if (!(std::abs(yCx) > 0)) break;
        double yy = 0, cc = 0;
        for (size_t i = 0; i < x.size(); ++i) yy += std::norm(y[i]), cc += std::norm(cx[i]);
        condition = std::sqrt(yy * cc) / std::abs(yCx);
        const Complex r = dot(pencil.selector, x) * dot(y, pencil.b) / yCx;
        if (!finite(r)) break;
        residue = r;
        have = true;
        // Y(shift) x = u / sx, so the Rayleigh quotient
        // shift - y^T Y x / y^T C x is shift - y^T u / (sx y^T C x).
        const Complex next = shift - dot(y, u) / (sx * yCx);
        u = cx;
        v = pencil.timesCTransposed(y);
        // The vectors are refined three times at least, the pole until its
        // step is rounding.
        Complex step = fixed ? Complex(0) : pole - next;
        if (real) step.imag(0);
        if (!finite(step) || std::abs(step) > reach) break;
        const bool converged = std::abs(step) <= 4e-16 * std::abs(pole);
        if (converged && iteration >= 2) break;
        if (!converged) pole -= step;
    }
    return have;
}

struct Cluster {
    Complex center;
    std::vector<size_t> members;
    int multiplicity = 0;
};

// Single-linkage clusters of the poles closer than clusterTolerance of
// their size among those marked `joinable` (the upper half plane and the
// real axis; conjugates follow).
std::vector<Cluster> clustersOf(const std::vector<Complex>& poles, const std::vector<bool>& joinable) {
    const size_t n = poles.size();
    std::vector<size_t> group(n);
    for (size_t i = 0; i < n; ++i) group[i] = i;
    auto find = [&](size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (joinable[i] && joinable[j] &&
                std::abs(poles[i] - poles[j]) <= clusterTolerance * std::max(std::abs(poles[i]), std::abs(poles[j])))
                group[find(i)] = find(j);
    std::vector<Cluster> clusters;
    std::vector<int> index(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const size_t root = find(i);
        if (index[root] < 0) {
            index[root] = static_cast<int>(clusters.size());
            clusters.push_back({});
        }
        clusters[size_t(index[root])].members.push_back(i);
    }
    for (Cluster& c : clusters) {
        for (size_t m : c.members) c.center += poles[m];
        c.center /= double(c.members.size());
        c.multiplicity = static_cast<int>(c.members.size());
        // A cluster about the real axis holds the conjugates of its complex
        // members too (a real Jordan block of 3 splits into a real pole and
        // a pair): it is a real pole, each complex member counted twice.
        if (std::fabs(c.center.imag()) <= clusterTolerance * std::abs(c.center)) {
            double sum = 0;
            int count = 0;
            for (size_t m : c.members) {
                const int weight = poles[m].imag() == 0 ? 1 : 2;
                sum += weight * poles[m].real();
                count += weight;
            }
            c.center = sum / count;
            c.multiplicity = count;
        }
    }
    return clusters;
}

// The sum of the pole terms at s: sum_l g_l / (s - c)^(m - l).
Complex polePart(const TimeFunction& f, Complex s) {
    Complex sum = 0;
    for (const PoleTerm& t : f.terms) {
        const size_t m = t.coefficients.size();
        for (size_t l = 0; l < m; ++l) sum += t.coefficients[l] / std::pow(s - t.pole, double(m - l));
    }
    return sum;
}

}  // namespace

TimeFunction circuitTimeFunction(const CircuitModel& model, std::vector<std::string>& notes) {
    TimeFunction f;
    const int plus = model.table.outputIndexPlus, minus = model.table.outputIndexMinus;
    const Pencil pencil(model.system, plus, minus);
    const std::vector<Complex> all = Pencil::eigenvalues(pencil.g, pencil.c);
    // One of each conjugate pair (the pencil's pairs are exact conjugates).
    std::vector<Complex> poles;
    for (const Complex& p : all)
        if (p.imag() >= 0 && std::isfinite(std::abs(p))) poles.push_back(p);
    SparseAdjointSolver solver(model.system, plus, minus);
    const Vector u = startingVector(pencil.n, 1), v = startingVector(pencil.n, 2);
    double largest = 0, smallest = INFINITY;
    for (const Complex& p : poles) {
        largest = std::max(largest, std::abs(p));
        if (std::abs(p) > 0) smallest = std::min(smallest, std::abs(p));
    }
    const double scale = largest > 0 ? largest : 1.0;
    // Where a pole at s = 0 is solved: far inside the smallest other one.
    const double hair = 1e-8 * (std::isfinite(smallest) ? smallest : scale);
    // The distance of a point to the nearest pole (conjugates included) not
    // in `except`.
    auto nearest = [&](Complex at, const std::vector<size_t>& except) {
        double d = INFINITY;
        for (size_t k = 0; k < poles.size(); ++k) {
            if (std::find(except.begin(), except.end(), k) != except.end()) continue;
            d = std::min({d, std::abs(poles[k] - at), std::abs(std::conj(poles[k]) - at)});
        }
        if (at.imag() != 0)
            for (size_t k : except) d = std::min(d, std::abs(std::conj(poles[k]) - at));
        return d;
    };
    int unpolished = 0, crowded = 0;
    auto add = [&](Complex pole, std::vector<Complex> coefficients) {
        if (pole.imag() != 0) {
            std::vector<Complex> conjugate;
            for (const Complex& g : coefficients) conjugate.push_back(std::conj(g));
            f.terms.push_back({std::conj(pole), conjugate});
        }
        f.terms.push_back({pole, std::move(coefficients)});
    };
    // Every pole polished on its own first; those that will not be (or
    // whose vectors are nearly parallel) may be members of a repeated one.
    std::vector<Complex> polished = poles, residues(poles.size(), 0.0);
    std::vector<bool> joinable(poles.size(), false), solved(poles.size(), false);
    for (size_t k = 0; k < poles.size(); ++k) {
        const double away = nearest(poles[k], {k});
        const double reach = std::min(0.1 * away, 1e-2 * std::max(std::abs(poles[k]), 1e-12 * scale));
        double condition = INFINITY;
        const bool ok = polishSimplePole(polished[k], residues[k], condition,
                                         std::isfinite(reach) ? reach : 1e-2 * scale, hair, pencil, solver, u, v);
        solved[k] = ok;
        joinable[k] = !ok || !(condition <= illConditioned);
    }
    for (const Cluster& cluster : clustersOf(poles, joinable)) {
        const double away = nearest(cluster.center, cluster.members);
        if (cluster.multiplicity == 1) {
            const size_t k = cluster.members[0];
            if (!solved[k]) {
                ++unpolished;
                continue;
            }
            add(polished[k], {residues[k]});
            continue;
        }
        // A repeated pole: the Laurent coefficients from H on a circle about
        // it, well inside the nearest other pole and well outside the
        // cluster's own spread.
        double spread = 0;
        for (size_t m : cluster.members) spread = std::max(spread, std::abs(poles[m] - cluster.center));
        double radius = std::isfinite(away) ? away / 3 : std::max(std::abs(cluster.center), scale) * 1e-2;
        if (radius < 10 * spread) {
            radius = 10 * spread;
            ++crowded;
        }
        const size_t m = size_t(cluster.multiplicity);
        std::vector<Complex> laurent(m, 0.0);  // a_-1 ... a_-m
        bool circled = true;
        for (int k = 0; k < circlePoints && circled; ++k) {
            const double angle = 2 * std::numbers::pi * (k + 0.5) / circlePoints;
            const Complex offset = std::polar(radius, angle);
            const std::optional<Complex> h = solver.response(cluster.center + offset);
            if (!h) {
                circled = false;
                break;
            }
            Complex power = offset;
            for (size_t j = 0; j < m; ++j, power *= offset) laurent[j] += *h * power / double(circlePoints);
        }
        if (!circled) {
            ++unpolished;
            continue;
        }
        // g_l multiplies 1/(s - c)^(m - l): g_l = a_-(m - l).
        std::vector<Complex> g(m);
        for (size_t l = 0; l < m; ++l) g[l] = laurent[m - 1 - l];
        if (cluster.center.imag() == 0)
            for (Complex& x : g) x.imag(0);
        add(cluster.center, g);
    }
    if (unpolished > 0)
        notes.push_back(std::to_string(unpolished) + " pole(s) of the circuit could not be solved for their residues "
                                                     "and are left out");
    if (crowded > 0)
        notes.push_back("a repeated pole lies close to another: its residues are approximate");
    // H(oo): zero when there are fewer zeros than poles; otherwise H far
    // above every pole less the pole terms, and a growth with s there is a
    // polynomial part (derivatives of delta).
    if (pencil.zeroCount() >= static_cast<int>(all.size())) {
        const Complex far(0, 1e4 * scale);
        const std::optional<Complex> h1 = solver.response(far), h2 = solver.response(10.0 * far);
        if (h1 && h2) {
            const Complex d1 = *h1 - polePart(f, far), d2 = *h2 - polePart(f, 10.0 * far);
            if (std::abs(d2 - d1) > 1e-6 * std::abs(d1) + 1e-300) f.higherImpulses = true;
            else f.impulse = d1.real();
        }
    }
    return f;
}

}  // namespace koru
