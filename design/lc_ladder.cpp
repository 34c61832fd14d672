#include "design/lc_ladder.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>

#include "design/prototype.h"
#include "polynomial/companion_roots.h"

namespace koru::design {

namespace {

constexpr double kPi = std::numbers::pi;
using Long = long double;
using Poly = std::vector<Long>;  // ascending powers

Poly multiply(const Poly& a, const Poly& b) {
    Poly c(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
    return c;
}

void trim(Poly& p) {
    while (p.size() > 1 && p.back() == 0) p.pop_back();
}

// D(s), monic, from the poles: s - p of a real one, s^2 - 2 Re p s + |p|^2
// of a pair (taken at its member with Im > 0).
Poly denominatorOf(const std::vector<Complex>& poles) {
    Poly d{1};
    for (const Complex& p : poles) {
        if (p.imag() > 0) d = multiply(d, {std::norm(std::complex<Long>(p.real(), p.imag())), -2 * Long(p.real()), 1});
        else if (p.imag() == 0) d = multiply(d, {-Long(p.real()), 1});
    }
    return d;
}

// p(-s).
Poly mirrored(Poly p) {
    for (size_t i = 1; i < p.size(); i += 2) p[i] = -p[i];
    return p;
}

// F(s), monic, from E(x) = F(s) F(-s) in x = -s^2 (ascending): for each
// root x (polished in long double) the left-half-plane s = -sqrt(-x); a
// complex x's conjugate gives the conjugate s, a double root on the axis
// (x > 0) the pair +-j sqrt(x), taken in turn. With `flipReal` the first
// real s other than 0 is taken in the right half plane instead: the same
// |F| on the axis, F(0) of the other sign (the load inverted).
Poly reflectionNumerator(std::vector<Long> ex, bool flipReal) {
    const int n = static_cast<int>(ex.size()) - 1;
    // Rounding residue (a coefficient that is 0, as all below x^n are for
    // Butterworth) is taken as 0: a multiple root at 0 stays exact.
    Long largest = 0;
    for (const Long v : ex) largest = std::max(largest, std::fabs(v));
    for (Long& v : ex)
        if (std::fabs(v) < 1e-13L * largest) v = 0;
    std::vector<double> e(n + 1);
    for (int j = 0; j <= n; ++j) e[j] = static_cast<double>(ex[j]);
    std::vector<std::complex<Long>> c{1};
    bool upper = true;
    for (const Root& r : polynomialRoots(e)) {
        std::complex<Long> x(r.re, r.im);
        for (int step = 0; step < 6 && x != std::complex<Long>(0); ++step) {
            std::complex<Long> v = 0, dv = 0;
            for (int j = n; j >= 0; --j) {
                dv = dv * x + v;
                v = v * x + ex[j];
            }
            if (dv == std::complex<Long>(0)) break;
            x -= v / dv;
        }
        if (r.im == 0) x = x.real();
        std::complex<Long> s = std::sqrt(-x);
        if (s.real() > 0) s = -s;
        if (std::fabs(s.real()) <= 1e-12L * std::abs(s) && s != std::complex<Long>(0)) {
            s = std::complex<Long>(0, upper ? std::fabs(s.imag()) : -std::fabs(s.imag()));
            upper = !upper;
        }
        if (flipReal && r.im == 0 && x.real() < 0) {
            s = -s;
            flipReal = false;
        }
        std::vector<std::complex<Long>> product(c.size() + 1, 0);
        for (size_t i = 0; i < c.size(); ++i) {
            product[i + 1] += c[i];
            product[i] -= s * c[i];
        }
        c = product;
    }
    Poly f(c.size());
    for (size_t i = 0; i < c.size(); ++i) f[i] = c[i].real();
    return f;
}

}  // namespace

std::vector<double> synthesizeAllPoleLadder(const Zpk& prototype, double scale) {
    const int n = static_cast<int>(prototype.poles.size());
    const Poly d = denominatorOf(prototype.poles);
    // E(x) = D(s) D(-s) - N^2 with x = -s^2 and N = scale times the gain
    // (the transducer function scale H): the coefficient of s^(2j) of
    // D(s) D(-s) is (-1)^j times that of x^j.
    const Poly dd = multiply(d, mirrored(d));
    std::vector<Long> ex(n + 1);
    for (int j = 0; j <= n; ++j) ex[j] = dd[2 * j] * (j % 2 ? -1 : 1);
    const Long level = Long(scale) * prototype.gain;
    ex[0] -= level * level;  // 0 when |rho| = 0 at w = 0
    const Poly num = reflectionNumerator(ex, false);
    // Y(s) = (D + N) / (D - N) (source 1 ohm): the continued fraction at
    // infinity, a shunt capacitor first.
    Poly top(d.size()), bottom(d.size());
    for (size_t i = 0; i < d.size(); ++i) {
        top[i] = d[i] + num[i];
        bottom[i] = d[i] - num[i];
    }
    trim(top);
    bottom.back() = 0;
    trim(bottom);
    std::vector<double> g{1};
    for (int k = 0; k < n; ++k) {
        const Long q = top.back() / bottom.back();
        g.push_back(static_cast<double>(q));
        // top - q s bottom, one degree below bottom (its two leading terms
        // cancel but for rounding), or the load's constant at the end.
        Poly rest = top;
        rest.resize(std::max(rest.size(), bottom.size() + 1), 0);
        for (size_t i = 0; i < bottom.size(); ++i) rest[i + 1] -= q * bottom[i];
        rest.resize(std::max<size_t>(1, bottom.size() - 1));
        top = bottom;
        bottom = rest;
    }
    // What is left is the load: top / bottom, both constants.
    g.push_back(static_cast<double>(top[0] / bottom[0]));
    return g;
}

std::vector<double> ladderPrototype(Family family, int n, double rippleDb) {
    std::vector<double> g{1};
    if (family == Family::butterworth) {
        for (int k = 1; k <= n; ++k) g.push_back(2 * std::sin((2 * k - 1) * kPi / (2 * n)));
        g.push_back(1);
        return g;
    }
    if (family == Family::chebyshev) {
        const double beta = std::log(1 / std::tanh(rippleDb / (40 / std::log(10.0))));
        const double c = std::sinh(beta / (2 * n));
        auto a = [&](int k) { return std::sin((2 * k - 1) * kPi / (2 * n)); };
        auto b = [&](int k) { return c * c + std::pow(std::sin(k * kPi / n), 2); };
        g.push_back(2 * a(1) / c);
        for (int k = 2; k <= n; ++k) g.push_back(4 * a(k - 1) * a(k) / (b(k - 1) * g[k - 1]));
        g.push_back(n % 2 ? 1 : std::pow(1 / std::tanh(beta / 4), 2));
        return g;
    }
    if (family == Family::bessel) return synthesizeAllPoleLadder(lowpassPrototype({Family::bessel, n}));
    throw DesignError(std::string("lc-ladder is made for the all-pole families (butterworth, chebyshev, bessel), not ") +
                      std::string(familyInfo(family).name) + ": take tow-thomas or khn");
}

namespace {

// One arm of the lowpass prototype (source 1 ohm, edge at w = 1): a shunt
// capacitor c, or a series inductor l with, for the elliptic ladder, the
// capacitor c across it (a parallel resonator at the transmission zero).
struct Arm {
    bool shunt = true;
    double l = 0, c = 0;
};

struct LadderPrototype {
    std::vector<Arm> arms;
    double load = 1;   // ohms, the source 1 ohm
    double scale = 1;  // the transducer function is scale H
};

// The arms of g_1 ... g_n, a shunt capacitor first or (its dual) a series
// inductor first; g_(n+1) is the load's resistance after a shunt arm and
// its conductance after a series one.
LadderPrototype allPoleArms(const std::vector<double>& g, bool shuntFirst = true) {
    const int n = static_cast<int>(g.size()) - 2;
    LadderPrototype p;
    for (int k = 1; k <= n; ++k) {
        Arm arm;
        arm.shunt = (k % 2 == 1) == shuntFirst;
        (arm.shunt ? arm.c : arm.l) = g[k];
        p.arms.push_back(arm);
    }
    p.load = p.arms.back().shunt ? g[n + 1] : 1 / g[n + 1];
    return p;
}

// The all-pole ladder whose load is `ratio` times the source. Its
// transducer function is K H with K = 2 sqrt(r) / ((1 + r) H(0)) (the DC
// divider's), which cannot exceed 1 at H's peak of 0 dB: any ratio when
// H(0) = 1 (butterworth, bessel, chebyshev of odd order); chebyshev of even
// order, H(0) = 1 / sqrt(1 + e^2), takes a ratio at least its own
// coth^2(beta / 4) or at most the inverse. The synthesis gives g with a
// load of r or 1 / r; the dual ladder (series inductor first) the other.
LadderPrototype terminatedAllPoleArms(const Approximation& a, double ratio) {
    const double h0 = std::abs(evaluateZpk(a.prototype, 0));
    const double divider = 2 * std::sqrt(ratio) / (1 + ratio);
    if (divider > h0 * (1 + 1e-12)) {
        const double own = std::pow((1 + std::sqrt(1 - h0 * h0)) / h0, 2);
        throw DesignError("--load-ratio of a chebyshev ladder of even order (" + shortestNumber(a.wanted.rippleDb) +
                          " dB ripple) is at least " + shortestNumber(own) + " or at most " + shortestNumber(1 / own) +
                          ", not " + shortestNumber(ratio) + "; an odd order takes any ratio");
    }
    // At the family's own ratio the closed forms (chebyshev's reflection
    // zeros are double on the axis there, where root finding splits them).
    const bool own = divider / h0 > 1 - 1e-12;
    const double scale = own ? 1 : divider / h0;
    const std::vector<double> g = own ? ladderPrototype(a.wanted.family, a.order, a.wanted.rippleDb)
                                      : synthesizeAllPoleLadder(a.prototype, scale);
    LadderPrototype p = allPoleArms(g, true);
    if (std::fabs(p.load - ratio) > 1e-6 * ratio) p = allPoleArms(g, false);
    p.scale = scale;
    return p;
}

Long evaluate(const Poly& p, Long w, Long& imagPart) {
    // p(jw) = re + j im; returns re.
    Long re = 0, im = 0, power = 1;
    for (size_t i = 0; i < p.size(); ++i) {
        const Long t = p[i] * power;
        switch (i % 4) {
        case 0: re += t; break;
        case 1: im += t; break;
        case 2: re -= t; break;
        default: im -= t; break;
        }
        power *= w;
    }
    imagPart = im;
    return re;
}

// p / (s^2 + w^2), the remainder (zero but for rounding) dropped.
Poly divideByResonance(const Poly& p, Long w2) {
    Poly rest = p, q(p.size() > 2 ? p.size() - 2 : 1, 0);
    for (size_t i = rest.size() - 1; i >= 2; --i) {
        const Long c = rest[i];
        q[i - 2] = c;
        rest[i] -= c;
        rest[i - 2] -= c * w2;
    }
    return q;
}

std::optional<LadderPrototype> zeroShiftedLadder(const Poly& d, const Poly& f, const std::vector<Long>& zeros,
                                                 bool even);

// The ladder with transmission zeros on the axis (elliptic, inverse
// Chebyshev; even orders in their ladder form) from the prototype H = N / D:
// rho = F / D with F F(-s) = D D(-s) - N N(-s) (odd: F = s P(-s^2), even:
// F = P(-s^2), with all roots of P double on the axis, or all at 0 for
// inverse Chebyshev, so P is the square root of that polynomial, found
// coefficient by coefficient from the top),
// the input admittance Y = (D + F) / (D - F) and, for each transmission
// zero w_z in turn, the partial removal of the shunt capacitor that leaves
// Y(j w_z) = 0 (the zero shift; Re Y = 0 at every transmission zero, where
// |rho| = 1) and the full removal of the series resonator at w_z from
// 1 / Y. The remainder is the last shunt capacitor and the load (even:
// and a series inductor before the load, the double zero at infinity). Every
// order of the zeros is tried; the first with positive elements is kept.
LadderPrototype resonatorArms(const Zpk& h, Family family, double ratio) {
    const int n = static_cast<int>(h.poles.size());
    // Of even order the function itself is not 0 at infinity (nor 1 at DC
    // for elliptic): no ladder of equal terminations without coupled coils.
    // Its modified form (prototype.h: ladderForm) has two zeros fewer.
    const bool even = n % 2 == 0;
    if (even && static_cast<int>(h.zeros.size()) != n - 2)
        throw DesignError("lc-ladder realizes " + std::string(familyInfo(family).name) +
                          " filters of even order in their modified form (the highest zero moved to infinity), "
                          "another function than the other topologies: give --realize lc-ladder, or --order " +
                          std::to_string(n + 1));
    const Poly d = denominatorOf(h.poles);
    Poly num{Long(h.gain)};
    std::vector<Long> zeros;
    for (const Complex& z : h.zeros)
        if (z.imag() > 0) {
            num = multiply(num, {Long(z.imag()) * z.imag(), 0, 1});
            zeros.push_back(z.imag());
        }
    // Unequal terminations (odd orders): the transducer function K H with
    // K = 2 sqrt(r) / (1 + r), the DC divider's (H(0) = 1). The reflection
    // zeros leave the axis: F from the roots of E = D D(-s) - K^2 N N(-s),
    // and with its real root in either half plane, the load r or 1 / r.
    const bool unequal = ratio > 0 && ratio != 1;
    if (unequal && even)
        throw DesignError("lc-ladder of " + std::string(familyInfo(family).name) +
                          " of even order takes equal terminations (--load-ratio 1), not " + shortestNumber(ratio) +
                          "; an odd order takes any ratio");
    const Long scale = unequal ? 2 * std::sqrt(Long(ratio)) / (1 + ratio) : 1;
    const Poly dd = multiply(d, mirrored(d)), nn = multiply(num, mirrored(num));
    // E(x) = D D(-s) - N N(-s) in x = -s^2 (odd: divided by x): the square
    // of P, F = s P(-s^2) (odd) or P(-s^2) (even).
    const int m = even ? n / 2 : (n - 1) / 2, shift = even ? 0 : 1;
    Poly q(2 * m + 1, 0);
    for (int j = shift; j <= n; ++j) {
        const Long e = (2 * j < static_cast<int>(dd.size()) ? dd[2 * j] : 0) -
                       (2 * j < static_cast<int>(nn.size()) ? nn[2 * j] : 0);
        q[j - shift] = e * (j % 2 ? -1 : 1);
    }
    Poly g(m + 1, 0);
    g[m] = std::sqrt(q[2 * m]);
    for (int k = m - 1; k >= 0; --k) {
        Long sum = q[m + k];
        for (int i = k + 1; i < m; ++i) sum -= g[i] * g[m + k - i];
        g[k] = sum / (2 * g[m]);
    }
    Poly f(n + 1, 0);
    for (int j = 0; j <= m; ++j) f[2 * j + shift] = g[j] * (j % 2 ? -1 : 1);
    if (f[n] < 0)
        for (Long& v : f) v = -v;
    std::sort(zeros.begin(), zeros.end());
    if (!unequal) {
        if (std::optional<LadderPrototype> p = zeroShiftedLadder(d, f, zeros, even)) return *p;
    } else {
        std::vector<Long> ex(n + 1);
        for (int j = 0; j <= n; ++j)
            ex[j] = ((2 * j < static_cast<int>(dd.size()) ? dd[2 * j] : 0) -
                     scale * scale * (2 * j < static_cast<int>(nn.size()) ? nn[2 * j] : 0)) *
                    (j % 2 ? -1 : 1);
        for (const bool flip : {false, true}) {
            std::optional<LadderPrototype> p = zeroShiftedLadder(d, reflectionNumerator(ex, flip), zeros, even);
            if (p && std::fabs(p->load - ratio) <= 1e-6 * ratio) {
                p->scale = static_cast<double>(scale);
                return *p;
            }
        }
    }
    throw DesignError("lc-ladder: no order of the transmission zeros gives positive elements for this " +
                      std::string(familyInfo(family).name) + " filter; take tow-thomas or khn");
}

// The ladder of Y = (D + F) / (D - F) by the zero shifts of resonatorArms,
// the transmission zeros `zeros` (ascending) in every order until all the
// elements are positive; nullopt when no order gives that.
std::optional<LadderPrototype> zeroShiftedLadder(const Poly& d, const Poly& f, const std::vector<Long>& zeros,
                                                 bool even) {
    const size_t n = d.size() - 1;
    Poly top(n + 1), bottom(n + 1);
    for (size_t i = 0; i <= n; ++i) {
        top[i] = d[i] + f[i];
        bottom[i] = d[i] - f[i];
    }
    bottom.pop_back();
    std::vector<Long> order = zeros;
    do {
        LadderPrototype p;
        Poly y = top, z = bottom;  // Y = y / z
        bool positive = true;
        for (const Long wz : order) {
            Long yi, zi;
            const Long yr = evaluate(y, wz, yi), zr = evaluate(z, wz, zi);
            // C = Y(j wz) / (j wz): Y(j wz) is imaginary there.
            const Long c = (yi * zr - yr * zi) / ((zr * zr + zi * zi) * wz);
            Poly shifted = y;
            for (size_t i = 0; i < z.size(); ++i) shifted[i + 1] -= c * z[i];
            const Poly r = divideByResonance(shifted, wz * wz);  // Y - sC = (s^2 + wz^2) r / z
            // 1 / (Y - sC) = z / ((s^2 + wz^2) r): the residue k of s / (s^2 + wz^2).
            Long ri, zj;
            const Long rr = evaluate(r, wz, ri), zre = evaluate(z, wz, zj);
            // k = z(j wz) / (j wz r(j wz)), real.
            const Long k = (zj * rr - zre * ri) / ((rr * rr + ri * ri) * wz);
            Poly rest = z;
            rest.resize(std::max(z.size(), r.size() + 1), 0);
            for (size_t i = 0; i < r.size(); ++i) rest[i + 1] -= k * r[i];
            const Poly t = divideByResonance(rest, wz * wz);
            // Resonator s k / (s^2 + wz^2): C = 1 / k, L = k / wz^2.
            if (c <= 0 || k <= 0) positive = false;
            p.arms.push_back({true, 0, static_cast<double>(c)});
            p.arms.push_back({false, static_cast<double>(k / (wz * wz)), static_cast<double>(1 / k)});
            y = r;
            z = t;
            z.resize(std::max<size_t>(1, y.size() - 1));
        }
        // Odd: y / z = s C + G. Even: y / z = s C + 1 / (s L + R), where
        // y - s C z is the constant w.
        const Long cn = y.back() / z.back();
        Long load = 0, ln = 0;
        if (even) {
            const Long w = y[0];
            ln = z[1] / w;
            load = z[0] / w;
        } else {
            load = z[0] / y[0];
        }
        if (positive && cn > 0 && load > 0 && (!even || ln > 0)) {
            p.arms.push_back({true, 0, static_cast<double>(cn)});
            if (even) p.arms.push_back({false, static_cast<double>(ln), 0});
            p.load = static_cast<double>(load);
            return p;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    return std::nullopt;
}

}  // namespace

Realization realizeLadder(const Approximation& a, const PartSeries& series) {
    const Family family = a.wanted.family;
    const double ratio = series.loadRatio;
    const LadderPrototype proto =
        !familyInfo(family).allPole ? resonatorArms(a.prototype, family, ratio)
        : ratio > 0                 ? terminatedAllPoleArms(a, ratio)
                                    : allPoleArms(ladderPrototype(family, a.order, a.wanted.rippleDb));
    const int n = a.order;
    const double r0 = series.impedance, kTwoPi = 2 * kPi;
    const std::vector<double>& edge = a.wanted.order && a.wanted.family == Family::inverseChebyshev ? a.wanted.stopHz
                                                                                                 : a.wanted.passHz;
    const double lo = kTwoPi * edge[0], hi = edge.size() > 1 ? kTwoPi * edge[1] : 0;
    const double w0 = std::sqrt(lo * hi), bw = hi - lo, scale = a.edgeScale;
    Realization r;
    r.topology = Topology::lcLadder;
    r.amplifier.ideal = true;
    auto part = [&](const std::string& name, const std::string& x, const std::string& y, double ideal, bool exact) {
        Part p{name, x, y, ideal, ideal, "computed"};
        if (name[0] == 'C' && !exact) {
            p.value = nearestInSeries(series.capacitors, ideal);
            p.series = std::string(series.capacitors.name);
        }
        if (name[0] == 'R') p.series = "exact";
        r.parts.push_back(p);
    };
    part("RS", "in", "n1", r0, true);
    std::string node = "n1";
    int next = 2;
    for (int k = 1; k <= n; ++k) {
        const Arm& arm = proto.arms[k - 1];
        const bool shunt = arm.shunt;
        const std::string kk = std::to_string(k);
        const std::string to = k == n || (!shunt && k + 1 > n) ? "out" : "n" + std::to_string(next);
        // The prototype's elements: a shunt capacitor c / r0, a series
        // inductor l r0 (and its parallel capacitor c / r0), at w = 1,
        // then each L and C by the frequency transformation of the type.
        switch (a.wanted.type) {
        case FilterType::lowpass: {
            const double wc = lo / scale;
            if (shunt) part("C" + kk, node, "0", arm.c / (r0 * wc), false);
            else {
                part("L" + kk, node, to, arm.l * r0 / wc, false);
                if (arm.c > 0) part("C" + kk, node, to, arm.c / (r0 * wc), false);
            }
            break;
        }
        case FilterType::highpass: {
            const double wc = lo * scale;
            if (shunt) part("L" + kk, node, "0", r0 / (arm.c * wc), false);
            else {
                part("C" + kk, node, to, 1 / (arm.l * r0 * wc), false);
                if (arm.c > 0) part("L" + kk, node, to, r0 / (arm.c * wc), false);
            }
            break;
        }
        case FilterType::bandpass: {
            const double b = bw / scale;
            if (shunt) {
                part("C" + kk, node, "0", arm.c / (r0 * b), false);
                part("L" + kk, node, "0", r0 * b / (arm.c * w0 * w0), false);
            } else {
                const std::string mid = "m" + kk;
                part("L" + kk, node, mid, arm.l * r0 / b, false);
                part("C" + kk, mid, to, b / (arm.l * r0 * w0 * w0), false);
                if (arm.c > 0) {
                    part("CP" + kk, node, to, arm.c / (r0 * b), false);
                    part("LP" + kk, node, to, r0 * b / (arm.c * w0 * w0), false);
                }
            }
            break;
        }
        case FilterType::bandstop: {
            const double b = bw * scale;
            if (shunt) {
                const std::string mid = "m" + kk;
                part("L" + kk, node, mid, r0 / (arm.c * b), false);
                part("C" + kk, mid, "0", arm.c * b / (r0 * w0 * w0), false);
            } else {
                part("L" + kk, node, to, arm.l * r0 * b / (w0 * w0), false);
                part("C" + kk, node, to, 1 / (arm.l * r0 * b), false);
                if (arm.c > 0) {
                    const std::string mid = "m" + kk;
                    part("LS" + kk, node, mid, r0 / (arm.c * b), false);
                    part("CS" + kk, mid, to, arm.c * b / (r0 * w0 * w0), false);
                }
            }
            break;
        }
        }
        if (!shunt) {
            node = to;
            ++next;
        }
    }
    // After the last shunt capacitor its node is the output.
    if (node != "out")
        for (Part& p : r.parts)
            for (std::string* x : {&p.a, &p.b})
                if (*x == node) *x = "out";
    const double load = proto.load * r0;
    part("RL", "out", "0", load, true);
    r.sign = proto.scale * std::sqrt(load / r0) / 2;
    r.note = "doubly terminated, source " + shortestNumber(r0) + " ohm, load " + shortestNumber(load) +
             " ohm; capacitors from " + std::string(series.capacitors.name) +
             " (nearest), inductors as computed; the passband of the voltage across the load is " +
             shortestNumber(20 * std::log10(r.sign)) + " dB, taken out by the check";
    return r;
}

}  // namespace koru::design
