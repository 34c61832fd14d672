// The normalized lowpass prototypes, with their edge at w = 1 rad/s as the
// common numerical libraries place it:
//   butterworth        |H(j1)| = -3 dB: poles exp(j pi (2k + n - 1) / (2n))
//   chebyshev          |H(j1)| = -ripple: poles -sinh(mu) sin t_k + j cosh(mu)
//                      cos t_k, t_k = pi (2k - 1) / (2n), mu = asinh(1/e) / n,
//                      e = sqrt(10^(ripple/10) - 1); peak gain 0 dB
//   inverse-chebyshev  |H(j1)| = -attenuation (the stopband starts at 1):
//                      zeros j / cos t_k, poles the reciprocals of the
//                      Chebyshev poles of e = 1 / sqrt(10^(att/10) - 1); 0 dB at DC
//   elliptic           |H(j1)| = -ripple, the stopband from 1/k at
//                      -attenuation, k from the degree equation through the
//                      nome: q = q1^(1/n), q1 the nome of k1 = e_p / e_s;
//                      zeros j / (k cd(u_i K)), poles j cd((u_i - j v0) K)
//                      and, for odd n, j sn(j v0 K), u_i = (2i - 1) / n,
//                      v0 = sc^-1(1 / e_p, k1') / (n K1) (Orfanidis, "Lecture
//                      notes on elliptic filter design"); peak gain 0 dB
//   bessel             the reverse Bessel polynomial theta_n (delay 1 at DC)
//                      with its roots scaled so that |H(j1)| = -3 dB; 0 dB at DC
// Elliptic and inverse Chebyshev take both the ripple and the attenuation;
// the others ignore what they do not use.
#pragma once

#include "design/filter_family.h"
#include "design/zpk.h"

namespace koru::design {

struct PrototypeSpec {
    Family family = Family::butterworth;
    int order = 1;
    double rippleDb = 1;
    double attenuationDb = 40;
    // Even orders of elliptic and inverse Chebyshev in the form that an LC
    // ladder of equal terminations realizes (see ladderForm below).
    bool ladderForm = false;
};

Zpk lowpassPrototype(const PrototypeSpec& wanted);

// The modified function of even order (the usual case c): with u = w^2 of
// h and t that of the result, u = (a t + b) / (c t + 1) takes t = 0 to the
// lowest reflection zero u = b (`reflection`^2; 0 for inverse Chebyshev,
// whose reflection zeros are all at DC), t = 1 to u = 1 (the edge stays)
// and t = infinity to the highest transmission zero u = W^2. The result is
// h along a monotone map of the frequency: the same ripple and
// attenuation, |H(0)| = 1, two zeros fewer (a double zero at infinity) and
// a transition band a little wider. Each pole p goes to s with
// -s^2 = t(-p^2), in the left half plane; each zero likewise.
Zpk ladderForm(const Zpk& h, double reflection);

// The elliptic selectivity k = w_pass / w_stop of order n with these ripple
// and attenuation (the degree equation solved through the nome series).
double ellipticSelectivity(int order, double rippleDb, double attenuationDb);

// The reverse Bessel polynomial theta_n, ascending coefficients
// a_k = (2n - k)! / (2^(n - k) k! (n - k)!).
std::vector<double> besselPolynomial(int order);

}  // namespace koru::design
