// Q and wo of every zero and pole of H, and their sensitivities to every
// element value, in double precision.
//
// For a root p = (pre, pim):
//   wo = |p|,  Q = |p| / (-2 pre)                       (pre != 0)
//   dp/dx = -T / D at s = p, T = dH/dx and D = dH/ds from one adjoint
//   solution (for a zero H(p) = 0 and for a pole 1/H(p) = 0 alike)
//   S(wo) = x factor (Re(dp/dx) pre + Im(dp/dx) pim) / wo^2
//   S(Q)  = S(wo) - x factor Re(dp/dx) / pre            (pre != 0)
// with factor = block entry 3, as tolscan computes them. At a zero the
// solution is taken at the zero itself. At a pole Y(p) is singular: the
// solution there is half the difference of those at p + d and p - d (d =
// 1E-7 |p|), whose -T/D is dp/dx to d^2 (a pole that does not depend on an
// element gets S below 1E-12); where that fails, a few parts in 1E12 beside p.
//
// Missing values: a root at the origin has no Q (wo = 0, and no S(wo)); a
// root on the imaginary axis has an infinite Q and no S(Q); a root where
// the solution fails has no sensitivities. The row's note says why.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit_model.h"

namespace koru {

enum class RootKind { zero, pole };

struct RootElementSensitivity {
    int element = 0;                             // 1-based
    std::optional<std::complex<double>> derivative;  // dp/dx
    std::optional<double> q;                     // S(Q)
    std::optional<double> wo;                    // S(wo)
};

struct RootSensitivityRow {
    RootKind kind = RootKind::zero;
    Root root;
    std::optional<double> q;
    std::optional<double> wo;
    std::vector<RootElementSensitivity> sensitivities;  // table order
    std::string note;
};

struct RootSensitivities {
    std::vector<RootSensitivityRow> rows;  // zeros, then poles, as the file lists them
};

// Q, wo and their sensitivities for the zeros and poles of `roots`
// (`elements` as for computeSensitivitySweep). Without a circuit (model
// nullptr) only Q and wo are given.
RootSensitivities computeRootSensitivities(const CircuitModel* model, const std::vector<Root>& zeros,
                                           const std::vector<Root>& poles, const std::vector<int>& elements = {},
                                           int threads = 0);

}  // namespace koru
