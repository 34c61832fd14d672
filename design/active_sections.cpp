// The active sections and the choice of their values.
//
// Every topology is described by its parts (kind, nodes), its amplifiers,
// the capacitor values of its exact design, a rule that gives the
// resistors for any capacitors, and the function its values realize (ideal
// amplifiers). With standard parts the capacitors are taken from the
// series near their exact values, the rule gives the resistors, each is
// rounded to a neighbour in its series (the nearest first, then each
// changed to its other neighbour while that brings the section closer), and
// the set whose response is closest to the ideal section over wo/5 ... 5 wo
// is kept: the free ratio of the section is spent on the rounding.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

#include "design/approximation.h"
#include "design/realization.h"

namespace koru::design {

namespace {

struct Slot {
    char kind;
    std::string suffix;
    std::string a, b;
};

struct Candidate {
    std::vector<Slot> slots;
    std::vector<Amplifier> amplifiers;
    double sign = 1;
    std::vector<double> idealCaps;  // one per C slot, in slot order
    std::function<bool(std::vector<double>&)> solve;  // fills the R slots from the C slots
    std::function<SectionFunction(const std::vector<double>&)> realize;
};

double parallel(double a, double b) { return a * b / (a + b); }

[[noreturn]] void cannot(const std::string& what) { throw DesignError(what); }

// Slot indices by suffix, for the rules.
struct Index {
    const std::vector<Slot>& slots;
    size_t operator()(char kind, const std::string& suffix) const {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].kind == kind && slots[i].suffix == suffix) return i;
        return slots.size();
    }
};

// The inverting first-order section of every active cascade.
Candidate firstOrder(const Section& s, double r0, const std::string& p, const std::string& in,
                     const std::string& out) {
    Candidate c;
    c.sign = -1;
    const double k = s.gain, wo = s.wo, c0 = 1 / (wo * r0);
    const std::string a = p + "a";
    if (s.kind == SectionKind::lowpass1) {
        c.slots = {{'R', "A", in, a}, {'R', "B", a, out}, {'C', "A", a, out}};
        c.idealCaps = {c0};
        c.solve = [=](std::vector<double>& v) {
            v[1] = 1 / (wo * v[2]);
            v[0] = v[1] / k;
            return true;
        };
        c.realize = [](const std::vector<double>& v) {
            return SectionFunction{0, 0, -v[1] / v[0], 0, v[1] * v[2], 1};
        };
    } else {
        const std::string m = p + "m";
        c.slots = {{'C', "A", in, m}, {'R', "A", m, a}, {'R', "B", a, out}};
        c.idealCaps = {c0};
        c.solve = [=](std::vector<double>& v) {
            v[1] = 1 / (wo * v[0]);
            v[2] = k * v[1];
            return true;
        };
        c.realize = [](const std::vector<double>& v) {
            return SectionFunction{0, -v[2] * v[0], 0, 0, v[1] * v[0], 1};
        };
    }
    c.amplifiers = {{"A", "0", a, out}};
    return c;
}

Candidate sallenKey(const Section& s, double r0, const std::string& p, const std::string& in,
                    const std::string& out) {
    const double k = s.gain, wo = s.wo, q = s.q, c0 = 1 / (wo * r0);
    if (k > 1 + 1e-12)
        cannot("a unity-gain Sallen-Key section cannot give the gain " + shortestNumber(k) +
               ": take mfb, tow-thomas or khn");
    const bool divider = k < 1 - 1e-12;
    const std::string a = p + "a", b = p + "b";
    Candidate c;
    c.amplifiers = {{"A", b, out, out}};
    if (s.kind == SectionKind::lowpass) {
        // R1 (Ra || Rb, the divider giving k) and R2 to the follower's
        // input, C1 back from the output, C2 to ground:
        // H = k / (s^2 R1 R2 C1 C2 + s C2 (R1 + R2) + 1).
        c.slots = {{'R', "A", in, a}, {'R', "B", a, "0"}, {'R', "C", a, b}, {'C', "A", a, out}, {'C', "B", b, "0"}};
        if (!divider) c.slots.erase(c.slots.begin() + 1);
        const size_t ra = 0, rb = divider ? 1 : 99, r2 = divider ? 2 : 1, c1 = r2 + 1, c2 = r2 + 2;
        c.idealCaps = {2 * q * c0, c0 / (2 * q)};
        c.solve = [=](std::vector<double>& v) {
            const double pr = 1 / (wo * wo * v[c1] * v[c2]), sum = 1 / (wo * q * v[c2]);
            const double disc = sum * sum - 4 * pr;
            if (disc < -1e-12 * sum * sum) return false;
            const double root = std::sqrt(std::max(0.0, disc));
            const double r1 = (sum + root) / 2;
            v[r2] = (sum - root) / 2;
            if (divider) {
                v[ra] = r1 / k;
                v[rb] = r1 / (1 - k);
            } else {
                v[ra] = r1;
            }
            return v[r2] > 0;
        };
        c.realize = [=](const std::vector<double>& v) {
            const double r1 = divider ? parallel(v[ra], v[rb]) : v[ra];
            const double gain = divider ? v[rb] / (v[ra] + v[rb]) : 1;
            return SectionFunction{0, 0, gain, r1 * v[r2] * v[c1] * v[c2], v[c2] * (r1 + v[r2]), 1};
        };
        return c;
    }
    if (s.kind == SectionKind::highpass) {
        // C1 (Ca + Cb, the divider giving k) and C2 to the follower's input,
        // R1 back from the output, R2 to ground:
        // H = k s^2 C1 C2 R1 R2 / (s^2 C1 C2 R1 R2 + s R1 (C1 + C2) + 1).
        c.slots = {{'C', "A", in, a}, {'C', "B", a, "0"}, {'C', "C", a, b}, {'R', "A", a, out}, {'R', "B", b, "0"}};
        if (!divider) c.slots.erase(c.slots.begin() + 1);
        const size_t ca = 0, cb = divider ? 1 : 99, c2 = divider ? 2 : 1, r1 = c2 + 1, r2 = c2 + 2;
        c.idealCaps = divider ? std::vector<double>{k * c0, (1 - k) * c0, c0} : std::vector<double>{c0, c0};
        c.solve = [=](std::vector<double>& v) {
            const double c1 = divider ? v[ca] + v[cb] : v[ca];
            v[r2] = q * (c1 + v[c2]) / (wo * c1 * v[c2]);
            v[r1] = 1 / (wo * wo * c1 * v[c2] * v[r2]);
            return true;
        };
        c.realize = [=](const std::vector<double>& v) {
            const double c1 = divider ? v[ca] + v[cb] : v[ca];
            const double gain = divider ? v[ca] / c1 : 1;
            const double d2 = c1 * v[c2] * v[r1] * v[r2];
            return SectionFunction{gain * d2, 0, 0, d2, v[r1] * (c1 + v[c2]), 1};
        };
        return c;
    }
    cannot("Sallen-Key (unity gain) realizes lowpass and highpass sections, not a " + sectionKindName(s) +
           " one: take mfb (bandpass), tow-thomas or khn");
}

Candidate multipleFeedback(const Section& s, double r0, const std::string& p, const std::string& in,
                           const std::string& out) {
    const double k = s.gain, wo = s.wo, q = s.q, c0 = 1 / (wo * r0);
    const std::string a = p + "a", m = p + "m";
    Candidate c;
    c.sign = -1;
    c.amplifiers = {{"A", "0", m, out}};
    if (s.kind == SectionKind::lowpass) {
        // H = -(R3/R1) / (s^2 C1 C2 R2 R3 + s C2 R2 R3 (G1 + G2 + G3) + 1).
        c.slots = {{'R', "A", in, a}, {'R', "B", a, m}, {'R', "C", a, out}, {'C', "A", a, "0"}, {'C', "B", m, out}};
        c.idealCaps = {2 * q * std::sqrt(1 + k) * c0, c0 / (2 * q * std::sqrt(1 + k))};
        c.solve = [=](std::vector<double>& v) {
            const double b = wo * v[3] / q, disc = b * b - 4 * (1 + k) * wo * wo * v[3] * v[4];
            if (disc < -1e-12 * b * b) return false;
            const double g3 = (b + std::sqrt(std::max(0.0, disc))) / (2 * (1 + k));
            v[2] = 1 / g3;
            v[0] = 1 / (k * g3);
            v[1] = g3 / (wo * wo * v[3] * v[4]);
            return true;
        };
        c.realize = [](const std::vector<double>& v) {
            const double r23 = v[1] * v[2];
            return SectionFunction{0, 0, -v[2] / v[0], v[3] * v[4] * r23,
                                   v[4] * r23 * (1 / v[0] + 1 / v[1] + 1 / v[2]), 1};
        };
        return c;
    }
    if (s.kind == SectionKind::highpass) {
        // H = -(C1/C3) s^2 / (s^2 + s (C1 + C2 + C3) / (R2 C2 C3) + 1 / (R1 R2 C2 C3)).
        c.slots = {{'C', "A", in, a}, {'C', "B", a, m}, {'C', "C", a, out}, {'R', "A", a, "0"}, {'R', "B", m, out}};
        c.idealCaps = {k * c0, c0, c0};
        c.solve = [=](std::vector<double>& v) {
            v[4] = q * (v[0] + v[1] + v[2]) / (wo * v[1] * v[2]);
            v[3] = 1 / (wo * wo * v[4] * v[1] * v[2]);
            return true;
        };
        c.realize = [](const std::vector<double>& v) {
            const double d2 = v[3] * v[4] * v[1] * v[2];
            return SectionFunction{-v[0] / v[2] * d2, 0, 0, d2, v[3] * (v[0] + v[1] + v[2]), 1};
        };
        return c;
    }
    if (s.kind == SectionKind::bandpass) {
        // H = -(s / (R1 Ca)) / (s^2 + s (Ca + Cb) / (Ca Cb R3) + (G1 + G2) / (Ca Cb R3)).
        c.slots = {{'R', "A", in, a}, {'R', "B", a, "0"}, {'C', "A", a, out}, {'C', "B", a, m}, {'R', "C", m, out}};
        c.idealCaps = {c0, c0};
        c.solve = [=](std::vector<double>& v) {
            const double ca = v[2], cb = v[3];
            v[4] = q * (ca + cb) / (wo * ca * cb);
            const double g1 = k * (ca + cb) / (v[4] * cb);
            const double g2 = wo * wo * ca * cb * v[4] - g1;
            if (!(g2 > 0)) return false;
            v[0] = 1 / g1;
            v[1] = 1 / g2;
            return true;
        };
        c.realize = [](const std::vector<double>& v) {
            const double ca = v[2], cb = v[3], r3 = v[4];
            return SectionFunction{0, -cb * r3 / v[0], 0, ca * cb * r3, ca + cb, 1 / v[0] + 1 / v[1]};
        };
        return c;
    }
    cannot("multiple feedback realizes lowpass, highpass and bandpass sections, not a " + sectionKindName(s) +
           " one: take tow-thomas or khn");
}

// The summer's coefficient of the lowpass output in H = G (1 - BPn + gl LPn)
// (BPn = (wo/Q) s / D, LPn = wo^2 / D): -1 for a highpass, (wz^2 - wo^2) /
// wo^2 for a notch.
double lowpassShare(const Section& s) {
    return s.kind == SectionKind::highpass ? -1 : (s.wz * s.wz - s.wo * s.wo) / (s.wo * s.wo);
}

Candidate towThomas(const Section& s, double r0, const std::string& p, const std::string& in,
                    const std::string& out) {
    // Lossy integrator (R1 in, R2 || C1 feedback, R4 from the inverter),
    // integrator (R3, C2), inverter (R5, R6):
    //   V1 = -(s / (R1 C1)) / D, V2 = 1 / (R1 R3 C1 C2) / D, V3 = -(R6/R5) V2,
    //   D = s^2 + s / (R2 C1) + (R6/R5) / (R3 R4 C1 C2).
    // Lowpass at V2, bandpass at V1; highpass and notch from the summer
    // Vout = -Rf (Vin/Ra + V1/Rb + VL/Rc), VL = V2 or V3.
    const double k = s.gain, wo = s.wo, q = s.q, c0 = 1 / (wo * r0);
    const bool summer = s.kind == SectionKind::highpass || s.kind == SectionKind::notch;
    const std::string n1 = p + "n1", n2 = p + "n2", n3 = p + "n3", n4 = p + "n4";
    const std::string v1 = s.kind == SectionKind::bandpass ? out : p + "v1";
    const std::string v2 = s.kind == SectionKind::lowpass ? out : p + "v2";
    const std::string v3 = p + "v3";
    Candidate c;
    c.slots = {{'R', "A", in, n1}, {'R', "B", n1, v1}, {'C', "A", n1, v1}, {'R', "C", v1, n2},
               {'C', "B", n2, v2}, {'R', "D", v2, n3}, {'R', "E", n3, v3}, {'R', "F", v3, n1}};
    c.amplifiers = {{"A", "0", n1, v1}, {"B", "0", n2, v2}, {"C", "0", n3, v3}};
    c.idealCaps = {c0, c0};
    c.sign = s.kind == SectionKind::lowpass ? 1 : -1;
    const double g = k * sectionNumeratorScale(s);
    const double gl = summer ? lowpassShare(s) : 0;
    const bool withRc = summer && std::fabs(gl) > 1e-12;
    if (summer) {
        c.slots.push_back({'R', "G", in, n4});
        c.slots.push_back({'R', "H", v1, n4});
        if (withRc) c.slots.push_back({'R', "I", gl > 0 ? v2 : v3, n4});
        c.slots.push_back({'R', "J", n4, out});
        c.amplifiers.push_back({"D", "0", n4, out});
    }
    const size_t irc = withRc ? 10 : 99, irf = withRc ? 11 : 10;
    const SectionKind kind = s.kind;
    c.solve = [=](std::vector<double>& v) {
        const double c1 = v[2], c2 = v[4];
        v[5] = v[6] = r0;
        v[3] = v[7] = 1 / (wo * std::sqrt(c1 * c2));
        v[1] = q / (wo * c1);
        if (kind == SectionKind::lowpass) v[0] = v[7] * v[5] / (v[6] * k);
        else if (kind == SectionKind::bandpass) v[0] = v[1] / k;
        else v[0] = v[1];
        if (summer) {
            v[irf] = r0;
            v[8] = v[irf] / g;
            v[9] = v[irf] * (v[1] / v[0]) / g;
            if (withRc) {
                const double gain2 = v[7] * v[5] / (v[0] * v[6]), gain3 = v[7] / v[0];
                v[irc] = v[irf] * (gl > 0 ? gain2 : gain3) / (g * std::fabs(gl));
            }
        }
        return true;
    };
    c.realize = [=](const std::vector<double>& v) {
        const double r1 = v[0], r2 = v[1], c1 = v[2], r3 = v[3], c2 = v[4], r5 = v[5], r6 = v[6], r4 = v[7];
        const double d1 = 1 / (r2 * c1), d0 = (r6 / r5) / (r3 * r4 * c1 * c2);
        if (kind == SectionKind::lowpass) return SectionFunction{0, 0, 1 / (r1 * r3 * c1 * c2), 1, d1, d0};
        if (kind == SectionKind::bandpass) return SectionFunction{0, -1 / (r1 * c1), 0, 1, d1, d0};
        const double rf = v[irf], ra = v[8], rb = v[9];
        double vl0 = 0;
        if (withRc) vl0 = (gl > 0 ? 1 : -r6 / r5) / (r1 * r3 * c1 * c2) / v[irc];
        return SectionFunction{-rf / ra, -rf * (d1 / ra - 1 / (r1 * c1 * rb)), -rf * (d0 / ra + vl0), 1, d1, d0};
    };
    return c;
}

Candidate khn(const Section& s, double r0, const std::string& p, const std::string& in, const std::string& out) {
    // Summing amplifier (Vin through Rin and Vbp through Rq to the + input,
    // Rg to ground; R3 from Vlp, R4 from Vhp to the - input) and two
    // integrators (R5 C1, R6 C2):
    //   Vhp = (1 + rho) a s^2 / D, Vbp = -Vhp / (s t1), Vlp = Vhp / (s^2 t1 t2),
    //   D = s^2 + s (1 + rho) b / t1 + rho / (t1 t2),
    // rho = R4/R3, a and b the shares of Gin and Gq in Gin + Gq + Gg.
    // The notch sums Vhp and Vlp: Vout = -Rf (Vhp/Rh + Vlp/Rl).
    const double k = s.gain, wo = s.wo, q = s.q;
    const SectionKind kind = s.kind;
    double rho = 1, alpha = 0, beta = 0;
    auto fits = [&](double r) {
        beta = std::sqrt(r) / (q * (1 + r));
        if (kind == SectionKind::lowpass) alpha = k * r / (1 + r);
        else if (kind == SectionKind::highpass) alpha = k / (1 + r);
        else if (kind == SectionKind::bandpass) alpha = k * beta;
        else alpha = 1 - beta;
        return alpha + beta <= 1 + 1e-12;
    };
    if (!fits(1)) {
        // Without Rg: a + b = 1 fixes rho (x = sqrt(rho)).
        double x = 0;
        if (kind == SectionKind::lowpass) {
            x = std::fabs(k - 1) < 1e-12 ? q : (-1 / q + std::sqrt(1 / (q * q) + 4 * (k - 1))) / (2 * (k - 1));
        } else if (kind == SectionKind::highpass) {
            const double disc = 1 / (q * q) - 4 * (1 - k);
            if (disc < 0) cannot("a KHN highpass section of Q " + shortestNumber(q) + " cannot give the gain " +
                                 shortestNumber(k) + ": take tow-thomas");
            x = (1 / q + std::sqrt(disc)) / 2;
        } else if (kind == SectionKind::bandpass) {
            const double b = (k + 1) / q;
            x = (b + std::sqrt(std::max(0.0, b * b - 4))) / 2;
        }
        if (!(x > 0) || !std::isfinite(x)) cannot("a KHN section of Q " + shortestNumber(q) + " cannot give the gain " +
                                                  shortestNumber(k) + ": take tow-thomas");
        rho = x * x;
        fits(rho);
        alpha = 1 - beta;
    }
    const bool withRg = alpha + beta < 1 - 1e-9;
    const double tau = std::sqrt(rho) / wo, c0 = tau / r0;
    const std::string pp = p + "p", nn = p + "n", i1 = p + "i1", i2 = p + "i2", n4 = p + "n4";
    const std::string hp = kind == SectionKind::highpass ? out : p + "hp";
    const std::string bp = kind == SectionKind::bandpass ? out : p + "bp";
    const std::string lp = kind == SectionKind::lowpass ? out : p + "lp";
    Candidate c;
    c.slots = {{'R', "A", in, pp}, {'R', "B", bp, pp}, {'R', "C", pp, "0"}, {'R', "D", lp, nn}, {'R', "E", hp, nn},
               {'R', "F", hp, i1}, {'C', "A", i1, bp}, {'R', "G", bp, i2}, {'C', "B", i2, lp}};
    if (!withRg) c.slots[2].suffix = "-";  // removed below
    c.amplifiers = {{"A", pp, nn, hp}, {"B", "0", i1, bp}, {"C", "0", i2, lp}};
    c.sign = kind == SectionKind::bandpass ? -1 : 1;
    const bool notch = kind == SectionKind::notch;
    if (notch) {
        c.slots.push_back({'R', "H", hp, n4});
        c.slots.push_back({'R', "I", lp, n4});
        c.slots.push_back({'R', "J", n4, out});
        c.amplifiers.push_back({"D", "0", n4, out});
        c.sign = -1;
    }
    c.idealCaps = {c0, c0};
    const double g = k * sectionNumeratorScale(s), ratio = s.wz * s.wz / (wo * wo);
    c.solve = [=](std::vector<double>& v) {
        const double gs = 2 / r0;
        v[0] = 1 / (alpha * gs);
        v[1] = 1 / (beta * gs);
        v[2] = withRg ? 1 / ((1 - alpha - beta) * gs) : 0;
        v[3] = r0;
        v[4] = rho * r0;
        v[5] = tau / v[6];
        v[7] = tau / v[8];
        if (notch) {
            const double kh = (1 + rho) * alpha, kl = kh / rho;
            v[11] = r0;
            v[9] = v[11] * kh / g;
            v[10] = v[11] * kl / (g * ratio);
        }
        return true;
    };
    c.realize = [=](const std::vector<double>& v) {
        const double gsum = 1 / v[0] + 1 / v[1] + (withRg ? 1 / v[2] : 0);
        const double a = (1 / v[0]) / gsum, b = (1 / v[1]) / gsum, r = v[4] / v[3];
        const double t1 = v[5] * v[6], t2 = v[7] * v[8];
        const double d1 = (1 + r) * b / t1, d0 = r / (t1 * t2), h = (1 + r) * a;
        switch (kind) {
        case SectionKind::highpass: return SectionFunction{h, 0, 0, 1, d1, d0};
        case SectionKind::bandpass: return SectionFunction{0, -h / t1, 0, 1, d1, d0};
        case SectionKind::lowpass: return SectionFunction{0, 0, h / (t1 * t2), 1, d1, d0};
        default: return SectionFunction{-v[11] * h / v[9], 0, -v[11] * h / (t1 * t2) / v[10], 1, d1, d0};
        }
    };
    return c;
}

Candidate candidateFor(Topology t, const Section& s, double r0, const std::string& p, const std::string& in,
                       const std::string& out) {
    if (s.firstOrder()) return firstOrder(s, r0, p, in, out);
    switch (t) {
    case Topology::sallenKey: return sallenKey(s, r0, p, in, out);
    case Topology::mfb: return multipleFeedback(s, r0, p, in, out);
    case Topology::towThomas: return towThomas(s, r0, p, in, out);
    case Topology::khn: return khn(s, r0, p, in, out);
    default: cannot("not an active topology");
    }
}

double sectionDeviationDb(const SectionFunction& f, const Section& target) {
    double worst = 0;
    for (int i = 0; i <= 14; ++i) {
        const Complex s(0, target.wo * std::pow(25.0, i / 14.0) / 5);
        const double a = std::abs(f.at(s)), b = std::abs(evaluateSection(target, s));
        worst = std::max(worst, std::fabs(20 * std::log10(a / b)));
    }
    return worst;
}

struct Choice {
    std::vector<double> ideal, value;
    SectionFunction realized;
    double deviation = 0;
};

Choice choose(const Candidate& c, const Section& target, const PartSeries& series) {
    Choice best;
    const size_t n = c.slots.size();
    std::vector<size_t> caps, resistors;
    for (size_t i = 0; i < n; ++i) {
        if (c.slots[i].suffix == "-") continue;
        (c.slots[i].kind == 'C' ? caps : resistors).push_back(i);
    }
    best.ideal.assign(n, 0);
    for (size_t j = 0; j < caps.size(); ++j) best.ideal[caps[j]] = c.idealCaps[j];
    if (!c.solve(best.ideal)) cannot("the exact design of a " + sectionKindName(target) + " section failed");
    // Capacitor candidates: the series within a factor 1.6 of the exact value.
    std::vector<std::vector<double>> windows;
    for (size_t j = 0; j < caps.size(); ++j) windows.push_back(seriesWindow(series.capacitors, c.idealCaps[j], 1.6));
    std::vector<size_t> pick(caps.size(), 0);
    best.deviation = std::numeric_limits<double>::infinity();
    for (;;) {
        std::vector<double> v(n, 0);
        for (size_t j = 0; j < caps.size(); ++j) v[caps[j]] = windows[j][pick[j]];
        if (c.solve(v)) {
            const std::vector<double> exact = v;
            std::vector<std::pair<double, double>> neighbours;
            for (size_t r : resistors) {
                neighbours.push_back(seriesNeighbours(series.resistors, v[r]));
                v[r] = nearestInSeries(series.resistors, v[r]);
            }
            double deviation = sectionDeviationDb(c.realize(v), target);
            for (int pass = 0; pass < 3; ++pass) {
                bool better = false;
                for (size_t j = 0; j < resistors.size(); ++j) {
                    const size_t r = resistors[j];
                    const double other = v[r] == neighbours[j].first ? neighbours[j].second : neighbours[j].first;
                    if (other == v[r]) continue;
                    const double keep = v[r];
                    v[r] = other;
                    const double d = sectionDeviationDb(c.realize(v), target);
                    if (d < deviation - 1e-12) {
                        deviation = d;
                        better = true;
                    } else {
                        v[r] = keep;
                    }
                }
                if (!better) break;
            }
            if (deviation < best.deviation) {
                best.deviation = deviation;
                best.value = v;
                // The ideal resistors: the exact ones for the chosen capacitors.
                for (size_t r : resistors) best.ideal[r] = exact[r];
            }
        }
        size_t j = 0;
        while (j < pick.size() && ++pick[j] == windows[j].size()) pick[j++] = 0;
        if (j == pick.size()) break;
    }
    if (best.value.empty())
        cannot("no values of the series realize the " + sectionKindName(target) + " section of Q " +
               shortestNumber(target.q) + ": take finer series (E24 ... E192)");
    best.realized = c.realize(best.value);
    return best;
}

}  // namespace

const TopologyInfo& topologyInfo(Topology t) {
    for (const TopologyInfo& info : kTopologies)
        if (info.topology == t) return info;
    return kTopologies[0];
}

Realization realizeCascade(const std::vector<Section>& sections, Topology t, const PartSeries& series,
                           const AmplifierModel& amplifier) {
    Realization r;
    r.topology = t;
    r.amplifier = amplifier;
    for (size_t i = 0; i < sections.size(); ++i) {
        const std::string index = std::to_string(i + 1);
        const std::string in = i == 0 ? "in" : "s" + index;
        const std::string out = i + 1 == sections.size() ? "out" : "s" + std::to_string(i + 2);
        const Candidate c = candidateFor(t, sections[i], series.impedance, "n" + index, in, out);
        const Choice choice = choose(c, sections[i], series);
        for (size_t j = 0; j < c.slots.size(); ++j) {
            const Slot& slot = c.slots[j];
            if (slot.suffix == "-") continue;
            Part part;
            part.name = std::string(1, slot.kind) + index + slot.suffix;
            part.a = slot.a;
            part.b = slot.b;
            part.ideal = choice.ideal[j];
            part.value = choice.value[j];
            part.series = std::string((slot.kind == 'C' ? series.capacitors : series.resistors).name);
            r.parts.push_back(part);
        }
        for (Amplifier a : c.amplifiers) {
            a.name = "X" + index + a.name;
            r.amplifiers.push_back(a);
        }
        r.sign *= c.sign;
        r.sections.push_back({sections[i], choice.realized, choice.deviation});
    }
    r.note = "capacitors from " + std::string(series.capacitors.name) + " within a factor 1.6 of the exact design, "
             "resistors from " + std::string(series.resistors.name) + ", the set nearest each section's ideal "
             "response over wo/5 ... 5 wo; impedance level " + shortestNumber(series.impedance) + " ohm";
    return r;
}

std::string shortestNumber(double v) {
    char buffer[32];
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.0f", v);
        return buffer;
    }
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
        if (std::strtod(buffer, nullptr) == v) break;
    }
    return buffer;
}

std::string realizationNetlist(const Realization& r, const std::string& title, double fromHz, double toHz) {
    std::string text = title + "\n";
    text += "* " + std::string(topologyInfo(r.topology).name) + ", made by koru-design; the input is V1, the "
            "output node out\n";
    if (!r.amplifiers.empty()) text += ".include opamp.lib\n";
    text += "V1 in 0 AC 1\n";
    for (const Part& p : r.parts) text += p.name + " " + p.a + " " + p.b + " " + shortestNumber(p.value) + "\n";
    for (const Amplifier& a : r.amplifiers) {
        text += a.name + " " + a.plus + " " + a.minus + " " + a.out;
        text += r.amplifier.ideal ? " OPAMP_IDEAL\n"
                                  : " OPAMP_1P A0=" + shortestNumber(r.amplifier.a0) +
                                        " GBW=" + shortestNumber(r.amplifier.gbwHz) + "\n";
    }
    // A passive circuit needs no operating point before the sweep. A loop of
    // inductors (the band-pass ladder's) has none, and ngspice's failed
    // search for it leaves its gmin steps in the AC solve. (The amplifiers'
    // circuits keep it: ngspice's AC solve of them is closer after it.)
    if (r.amplifiers.empty()) text += ".options noopac\n";
    text += ".ac dec 50 " + shortestNumber(fromHz) + " " + shortestNumber(toHz) + "\n";
    text += ".print ac vdb(out)\n";
    text += ".end\n";
    return text;
}

}  // namespace koru::design
