// Doubly terminated LC ladders for the all-pole families and for elliptic
// and inverse Chebyshev filters (parallel resonators in the series arms,
// synthesized from rho = F / D in long double; see lc_ladder.cpp): of odd
// order, and of even order in their modified form (prototype.h:
// ladderForm), which ends in a series inductor.
//
// The lowpass prototype's element values g_0 = 1 (the source), g_1 ... g_n
// (a shunt capacitor first, then series inductors and shunt capacitors in
// turn) and g_(n+1) (the load: a resistance after a shunt capacitor, a
// conductance after a series inductor), for an edge at w = 1 and a source of
// 1 ohm:
//   butterworth  g_k = 2 sin((2k - 1) pi / 2n), g_(n+1) = 1
//   chebyshev    g_1 = 2 a_1 / c, g_k = 4 a_(k-1) a_k / (b_(k-1) g_(k-1)),
//                a_k = sin((2k - 1) pi / 2n), b_k = c^2 + sin^2(k pi / n),
//                c = sinh(beta / 2n), beta = ln coth(ripple / 17.37);
//                g_(n+1) = 1 (odd n) or coth^2(beta / 4) (even n)
//   bessel       by synthesis: |rho|^2 = 1 - |H|^2 with equal terminations,
//                rho = N / D with N from the left-half-plane roots of
//                D(s) D(-s) - D(0)^2, and the continued fraction of the input
//                admittance (D + N) / (D - N) in long double
// The ladder's voltage is H times sqrt(RL / Rs) / 2 (the transducer
// function): its passband lies 6 dB below the active cascades' 0 dB with
// equal terminations, which the check takes out.
#pragma once

#include <vector>

#include "design/approximation.h"
#include "design/realization.h"

namespace koru::design {

// g_0 ... g_(n+1). Throws DesignError for a family without a ladder here.
std::vector<double> ladderPrototype(Family family, int order, double rippleDb);

// The synthesis above for any all-pole lowpass prototype, of the
// transducer function scale H: |rho|^2 = 1 - scale^2 |H|^2 (scale = 1 and
// H(0) = 1: equal terminations; scale < 1: a load of r or 1 / r with
// scale H(0) = 2 sqrt(r) / (1 + r)).
std::vector<double> synthesizeAllPoleLadder(const Zpk& prototype, double scale = 1);

// The ladder of the approximation, denormalized to the source resistance
// `series.impedance`, its load `series.loadRatio` times it (0: the
// family's own, 1 but for chebyshev of even order; another ratio for every
// odd order and for butterworth and bessel, see lc_ladder.cpp), and transformed to the filter type (highpass: each L
// a C and each C an L; bandpass: series arms series resonators, shunt arms
// parallel ones; bandstop the reverse), capacitors in their series,
// inductors as computed, terminations exact.
Realization realizeLadder(const Approximation& a, const PartSeries& series);

}  // namespace koru::design
