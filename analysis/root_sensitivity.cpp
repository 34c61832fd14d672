#include "analysis/root_sensitivity.h"

#include <cmath>

namespace koru {

namespace {

bool finite(std::complex<double> z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// The solution at p, or a few parts in 1E12 beside it when Y(p) is
// singular (an exact pole), with dH/ds there.
struct RootSolution {
    AdjointSolutionDouble solution;
    std::complex<double> frequencyDerivative;
};

std::optional<RootSolution> solveNear(const CircuitModel& model, std::complex<double> p) {
    // The offsets are relative to |p|, so for p = 1000j the neighbours lie 4E-9 away. At the
    // origin there is no magnitude to scale by and 1 is used instead.
    const double scale = std::abs(p) > 0 ? std::abs(p) : 1.0;
    const std::complex<double> offsets[] = {0.0, {4e-12, 0}, {0, 4e-12}, {-4e-12, 0}, {0, -4e-12}};
    for (const std::complex<double> offset : offsets) {
        const std::complex<double> s = p + offset * scale;
        const auto solution = solveModel(model, s);
        if (!solution) {
            continue;
        }
        const std::complex<double> d = frequencyDerivativeDouble(*solution, model.system);
        // fillRow divides by this derivative, so a zero or non-finite one counts as a failure and
        // the next neighbour is tried.
        if (finite(d) && d != std::complex<double>{}) {
            return RootSolution{*solution, d};
        }
    }
    return std::nullopt;
}

// At a pole: V and W are made of a part that grows as 1/(s - p) and a
// regular part, which a solution a distance d beside p mixes in at a
// relative d (the error of -T/D, and the S of an element the pole does not
// depend on). Half the difference of the solutions at p + d and p - d keeps
// the growing part and leaves of the regular one only its slope times d:
// -T/D then errs by d^2 relative, 1E-14 at d = 1E-7 |p|, and where the
// pole does not depend on an element T is that small too.
std::optional<RootSolution> solveAroundPole(const CircuitModel& model, std::complex<double> p) {
    const double d = 1e-7 * (std::abs(p) > 0 ? std::abs(p) : 1.0);
    const auto above = solveModel(model, p + d);
    const auto below = solveModel(model, p - d);
    if (!above || !below) return std::nullopt;
    AdjointSolutionDouble difference = *above;
    difference.s = p;
    for (size_t k = 0; k < difference.v.size(); ++k) {
        difference.v[k] = (above->v[k] - below->v[k]) / 2.0;
        difference.w[k] = (above->w[k] - below->w[k]) / 2.0;
    }
    const std::complex<double> derivative = frequencyDerivativeDouble(difference, model.system);
    if (!finite(derivative) || derivative == std::complex<double>{}) return std::nullopt;
    return RootSolution{std::move(difference), derivative};
}

void fillRow(const CircuitModel* model, const std::vector<int>& elements, RootSensitivityRow& row) {
    const double pre = row.root.re;
    const double pim = row.root.im;
    const double wo = std::hypot(pre, pim);
    row.wo = wo;
    if (wo == 0) {
        row.note = "root at the origin: wo = 0, Q and the sensitivities of wo do not exist";
    } else {
        if (pre != 0) {
            row.q = wo / (pre * -2.0);
        } else {
            row.note = "root on the imaginary axis: Q is infinite";
        }
    }
    if (!model) {
        return;
    }
    std::optional<RootSolution> at;
    if (row.kind == RootKind::pole) at = solveAroundPole(*model, {pre, pim});
    if (!at) at = solveNear(*model, {pre, pim});
    if (!at) {
        row.note += std::string(row.note.empty() ? "" : "; ") +
                    "the circuit cannot be solved at this root: no sensitivities";
    }
    for (const int e : elements) {
        RootElementSensitivity s;
        s.element = e;
        if (at) {
            const auto t = elementDerivative(*model, at->solution, e);
            if (t) {
                const std::complex<double> dp = -*t / at->frequencyDerivative;
                if (finite(dp)) {
                    s.derivative = dp;
                    const double x = model->values[static_cast<size_t>(e - 1)] * model->factor;
                    if (wo != 0) {
                        s.wo = x * (dp.real() * pre + dp.imag() * pim) / (wo * wo);
                        if (pre != 0) {
                            s.q = *s.wo - x * dp.real() / pre;
                        }
                    }
                }
            }
        }
        row.sensitivities.push_back(s);
    }
}

}  // namespace

RootSensitivities computeRootSensitivities(const CircuitModel* model, const std::vector<Root>& zeros,
                                           const std::vector<Root>& poles, const std::vector<int>& elements,
                                           int threads) {
    RootSensitivities result;
    for (const Root& z : zeros) {
        result.rows.push_back({RootKind::zero, z, {}, {}, {}, {}});
    }
    for (const Root& p : poles) {
        result.rows.push_back({RootKind::pole, p, {}, {}, {}, {}});
    }
    // An empty element list means all differentiable elements, not none; callers that filter their
    // own list must allow for this.
    const std::vector<int> chosen = !model ? std::vector<int>{}
                                    : elements.empty() ? differentiableElements(*model)
                                                       : elements;
    const int count = static_cast<int>(result.rows.size());
    // The rows all exist before the workers start. Each call writes only its own row, so no
    // locking is needed and the vector does not move under the references.
    forEachIndexInParallel(count, workerCount(count, threads),
                           [&](int i, int) { fillRow(model, chosen, result.rows[static_cast<size_t>(i)]); });
    return result;
}

}  // namespace koru
