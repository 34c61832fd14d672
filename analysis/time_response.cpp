#include "analysis/time_response.h"

#include <algorithm>
#include <cmath>

#include "analysis/circuit_time_function.h"
#include "circuit/adjoint_sparse.h"
#include "polynomial/aberth_roots.h"

namespace koru {

namespace {

using Complex = std::complex<double>;
using Series = std::vector<Complex>;  // Taylor coefficients in e, truncated

constexpr double kClusterTolerance = 1E-3;
constexpr int kInformationPoints = 20001;

Series times(const Series& a, const Series& b, size_t order) {
    Series out(order, Complex(0));
    for (size_t i = 0; i < a.size() && i < order; ++i)
        for (size_t j = 0; j < b.size() && i + j < order; ++j) out[i + j] += a[i] * b[j];
    return out;
}

// 1/(d + e) = sum (-1)^k e^k / d^(k+1).
Series reciprocal(Complex d, size_t order) {
    Series out(order);
    Complex term = 1.0 / d;
    for (size_t k = 0; k < order; ++k) {
        out[k] = term;
        term *= -1.0 / d;
    }
    return out;
}

std::vector<Complex> rootsOf(const std::vector<double>& p, const std::vector<Root>& given) {
    std::vector<double> trimmed = p;
    while (!trimmed.empty() && trimmed.back() == 0) trimmed.pop_back();
    const size_t degree = trimmed.empty() ? 0 : trimmed.size() - 1;
    std::vector<Complex> out;
    if (given.size() == degree) {
        // A data file holds its roots to ten digits: each is polished by
        // Newton steps on the polynomial while they lower its value.
        const std::vector<double> slope = polynomial::derivative(trimmed);
        for (const Root& r : given) {
            Complex x(r.re, r.im);
            double residual = std::abs(polynomial::evaluate(trimmed, x));
            for (int i = 0; i < 4 && residual > 0; ++i) {
                const Complex d = polynomial::evaluate(slope, x);
                if (d == Complex(0)) break;
                const Complex next = x - polynomial::evaluate(trimmed, x) / d;
                const double nextResidual = std::abs(polynomial::evaluate(trimmed, next));
                if (!(nextResidual < residual)) break;
                x = next, residual = nextResidual;
            }
            if (r.im == 0) x.imag(0);
            out.push_back(x);
        }
        return out;
    }
    return trimmed.size() > 1 ? polynomial::roots(trimmed) : out;
}

struct Cluster {
    Complex center;
    int multiplicity = 0;
};

// Single-linkage clusters of poles closer than kClusterTolerance of their size.
std::vector<Cluster> clusterPoles(const std::vector<Complex>& poles) {
    const size_t n = poles.size();
    std::vector<int> group(n);
    for (size_t i = 0; i < n; ++i) group[i] = static_cast<int>(i);
    auto find = [&](int i) {
        while (group[size_t(i)] != i) i = group[size_t(i)] = group[size_t(group[size_t(i)])];
        return i;
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (std::abs(poles[i] - poles[j]) <= kClusterTolerance * std::max(std::abs(poles[i]), std::abs(poles[j])))
                group[size_t(find(int(i)))] = find(int(j));
    std::vector<Cluster> clusters;
    std::vector<int> index(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const int root = find(int(i));
        if (index[size_t(root)] < 0) {
            index[size_t(root)] = static_cast<int>(clusters.size());
            clusters.push_back({});
        }
        Cluster& c = clusters[size_t(index[size_t(root)])];
        c.center += poles[i];
        ++c.multiplicity;
    }
    for (Cluster& c : clusters) {
        c.center /= double(c.multiplicity);
        // A cluster about the real axis is real (its members are conjugates).
        if (std::abs(c.center.imag()) <= 1E-14 * std::abs(c.center)) c.center.imag(0);
    }
    return clusters;
}

double lead(const std::vector<double>& p) {
    for (size_t k = p.size(); k-- > 0;)
        if (p[k] != 0) return p[k];
    return 0;
}

int degreeOf(const std::vector<double>& p) {
    for (size_t k = p.size(); k-- > 0;)
        if (p[k] != 0) return static_cast<int>(k);
    return -1;
}

}  // namespace

double TimeFunction::at(double t) const {
    double y = 0;
    for (const PoleTerm& term : terms) {
        // sum_l g_l t^(m-1-l)/(m-1-l)!, from the highest l (power 0) down.
        const size_t m = term.coefficients.size();
        Complex acc = 0;
        double power = 1;  // t^j / j!
        for (size_t j = 0; j < m; ++j) {
            acc += term.coefficients[m - 1 - j] * power;
            power *= t / double(j + 1);
        }
        y += (std::exp(term.pole * t) * acc).real();
    }
    return y;
}

TimeFunction inverseLaplace(const std::vector<double>& numerator, const std::vector<double>& denominator,
                            const std::vector<Root>& zeros, const std::vector<Root>& poles, int extraPolesAtOrigin) {
    TimeFunction f;
    const int n = degreeOf(numerator), d = degreeOf(denominator);
    if (n < 0 || d < 0) return f;
    const int denominatorDegree = d + extraPolesAtOrigin;
    if (n == denominatorDegree) f.impulse = lead(numerator) / lead(denominator);
    f.higherImpulses = n > denominatorDegree;
    const std::vector<Complex> z = rootsOf(numerator, zeros);
    std::vector<Complex> p = rootsOf(denominator, poles);
    p.insert(p.end(), size_t(extraPolesAtOrigin), Complex(0));
    std::vector<Cluster> clusters = clusterPoles(p);
    // The mean of a cluster is only as good as its members (the root finder
    // polishes each on its own); a root of multiplicity m is a simple root of
    // the (m-1)-th derivative of the denominator, polished there by Newton.
    std::vector<double> full(size_t(extraPolesAtOrigin), 0.0);
    full.insert(full.end(), denominator.begin(), denominator.begin() + d + 1);
    for (Cluster& c : clusters) {
        if (c.multiplicity < 2) continue;
        std::vector<double> q = full;
        for (int k = 1; k < c.multiplicity; ++k) q = polynomial::derivative(q);
        const std::vector<double> dq = polynomial::derivative(q);
        Complex x = c.center;
        for (int i = 0; i < 20; ++i) {
            const Complex slope = polynomial::evaluate(dq, x);
            if (slope == Complex(0)) break;
            const Complex step = polynomial::evaluate(q, x) / slope;
            x -= step;
            if (std::abs(step) <= 1E-16 * std::abs(x)) break;
        }
        if (std::isfinite(std::abs(x)) && std::abs(x - c.center) <= kClusterTolerance * std::abs(c.center)) {
            c.center = c.center.imag() == 0 ? Complex(x.real(), 0) : x;
        }
    }
    const double gain = lead(numerator) / lead(denominator);
    for (size_t k = 0; k < clusters.size(); ++k) {
        const Cluster& c = clusters[k];
        const size_t order = size_t(c.multiplicity);
        // G(e) = gain prod (c + e - z_i) / prod_(j != k) (c + e - c_j)^m_j,
        // numerator and denominator factors taken in turn to keep it in range.
        Series g{Complex(gain)};
        size_t zi = 0;
        std::vector<Complex> others;
        for (size_t j = 0; j < clusters.size(); ++j)
            if (j != k)
                for (int r = 0; r < clusters[j].multiplicity; ++r) others.push_back(c.center - clusters[j].center);
        size_t oi = 0;
        while (zi < z.size() || oi < others.size()) {
            if (zi < z.size()) g = times(g, Series{c.center - z[zi++], Complex(1)}, order);
            if (oi < others.size()) g = times(g, reciprocal(others[oi++], order), order);
        }
        g.resize(order);
        f.terms.push_back({c.center, g});
    }
    return f;
}

namespace {

// A root of f(t) - level between a and b (f(a) - level and f(b) - level of
// opposite signs), by bisection.
template <typename F>
double bisect(const F& f, double level, double a, double b) {
    const bool rising = f(a) < level;
    for (int i = 0; i < 100 && b - a > 1E-15 * std::max(std::fabs(a), std::fabs(b)); ++i) {
        const double m = (a + b) / 2;
        if ((f(m) < level) == rising) a = m;
        else b = m;
    }
    return (a + b) / 2;
}

// The largest g on [a, b] near the sampled maximum, by golden section.
template <typename F>
double goldenMaximum(const F& g, double a, double b) {
    const double r = (std::sqrt(5.0) - 1) / 2;
    double x1 = b - r * (b - a), x2 = a + r * (b - a);
    double g1 = g(x1), g2 = g(x2);
    for (int i = 0; i < 200 && b - a > 1E-14 * std::max(std::fabs(a), std::fabs(b)); ++i) {
        if (g1 >= g2) {
            b = x2, x2 = x1, g2 = g1;
            x1 = b - r * (b - a), g1 = g(x1);
        } else {
            a = x1, x1 = x2, g1 = g2;
            x2 = a + r * (b - a), g2 = g(x2);
        }
    }
    return (a + b) / 2;
}

double termSize(const PoleTerm& t) {
    double s = 0;
    for (const Complex& c : t.coefficients) s = std::max(s, std::abs(c));
    return s;
}

// The last time y(t) lies outside |y - final| <= band, from the samples and
// refined by bisection: 0 when no sample is outside, none when the last is.
template <typename F>
std::optional<double> settlingTimeOn(const F& y, const std::vector<TimePoint>& pts, double final, double band) {
    auto outside = [&](double v) { return std::fabs(v - final) > band; };
    if (outside(pts.back().y)) return std::nullopt;
    for (size_t i = pts.size(); i-- > 0;)
        if (outside(pts[i].y)) {
            const double level = pts[i].y > final ? final + band : final - band;
            return bisect(y, level, pts[i].t, pts[i + 1].t);
        }
    return 0.0;
}

// The band about the final value: settlePct of |final|, of the largest |y|
// when the final value is 0.
double settlingBand(const std::vector<TimePoint>& pts, double final, double settlePct) {
    double largest = 0;
    for (const TimePoint& p : pts) largest = std::max(largest, std::fabs(p.y));
    return settlePct / 100 * (final != 0 ? std::fabs(final) : largest);
}

std::vector<TimePoint> sample(const TimeFunction& f, double to, int count) {
    std::vector<TimePoint> pts;
    for (int i = 0; i < count; ++i) {
        const double t = to * i / (count - 1);
        pts.push_back({t, f.at(t)});
    }
    return pts;
}

// The default range of the response f (final value `final`), from the time
// constants of the terms of h that carry weight (a pole cancelled by a zero
// sets no time scale). When every pole decays: until settled with a margin,
// the later of 1.5 times the settling time (within the settle band, found
// over ten slowest time constants) and five of the fastest time constants,
// at most ten of the slowest. Ten over the smallest pole magnitude when a
// pole does not decay.
double defaultRange(const TimeFunction& h, const TimeFunction& f, double final, double settlePct) {
    double largest = 0;
    for (const PoleTerm& t : h.terms) largest = std::max(largest, termSize(t));
    double slowest = 0, fastest = INFINITY, smallest = INFINITY;
    bool decaying = true;
    for (const PoleTerm& t : h.terms) {
        if (termSize(t) <= 1E-12 * largest || std::abs(t.pole) == 0) continue;
        smallest = std::min(smallest, std::abs(t.pole));
        if (t.pole.real() < 0) {
            slowest = std::max(slowest, 1 / -t.pole.real());
            fastest = std::min(fastest, 1 / -t.pole.real());
        } else {
            decaying = false;
        }
    }
    if (!decaying || slowest == 0) return std::isfinite(smallest) ? 10 / smallest : 10.0;
    const double longest = 10 * slowest;
    const std::vector<TimePoint> pts = sample(f, longest, kInformationPoints);
    const std::optional<double> settled =
        settlingTimeOn([&](double t) { return f.at(t); }, pts, final, settlingBand(pts, final, settlePct));
    if (!settled) return longest;
    return std::min(longest, std::max(1.5 * *settled, 5 * fastest));
}

// The response f (h the impulse response) with the final value `final`
// of the step: the samples, the notes and the step information.
TimeResponse respond(TimeResponseKind kind, const TimeFunction& f, const TimeFunction& h, double final, bool settles,
                     std::vector<std::string> notes, const TimeResponseOptions& options) {
    TimeResponse r;
    const bool step = kind == TimeResponseKind::step;
    r.impulse = f.impulse;
    r.settles = settles;
    r.notes = std::move(notes);
    const double to = options.to ? *options.to : defaultRange(h, f, final, options.settlePct);
    const int count = std::max(options.points, 2);
    r.points = sample(f, to, count);
    if (f.higherImpulses) {
        r.notes.push_back("the numerator's degree is above the denominator's: the impulses at t = 0 "
                          "(derivatives of delta(t)) are left out");
    }
    if (!step) {
        if (f.impulse != 0) r.notes.push_back("the response has an impulse of weight " + std::to_string(f.impulse) +
                                              " at t = 0 (delta(t), not in the samples)");
        if (!r.settles) r.notes.push_back("a pole on or right of the imaginary axis: the response does not decay");
        return r;
    }
    if (!r.settles) {
        r.notes.push_back("a pole on or right of the imaginary axis: the step does not settle (no step information)");
        return r;
    }
    StepInfo& info = r.info;
    info.final = final;
    auto y = [&](double t) { return f.at(t); };
    // The information is read from a grid of its own, fine whatever the
    // samples asked for, and refined on y(t) itself.
    const std::vector<TimePoint> pts = sample(f, to, std::max(count, kInformationPoints));
    // Peak and undershoot relative to the direction of the final value.
    const double sign = final < 0 ? -1 : 1;
    size_t top = 0, bottom = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (sign * pts[i].y > sign * pts[top].y) top = i;
        if (sign * pts[i].y < sign * pts[bottom].y) bottom = i;
    }
    // An extremum inside the range is a zero of y' = h (the impulse
    // response), found by bisection where h changes sign; golden section on
    // y where rounding hides the change.
    auto refine = [&](size_t i, double direction) {
        if (i == 0 || i + 1 >= pts.size()) return pts[i].t;
        const double a = pts[i - 1].t, b = pts[i + 1].t;
        auto slope = [&](double t) { return direction * h.at(t); };
        if (slope(a) > 0 && slope(b) < 0) return bisect(slope, 0.0, a, b);
        return goldenMaximum([&](double t) { return direction * y(t); }, a, b);
    };
    const double peakTime = refine(top, sign);
    info.peakTime = peakTime;
    info.peak = y(peakTime);
    if (final != 0) {
        // An excursion within the rounding of the residue sums counts as none.
        auto percent = [&](double excursion) {
            return excursion > 1E-12 * std::fabs(final) ? excursion / std::fabs(final) * 100 : 0.0;
        };
        info.overshootPct = percent(*info.peak - final);
        const double lowTime = refine(bottom, -sign);
        info.undershootPct = percent(-sign * y(lowTime));
        // Rise time: first crossings of 10 % and 90 % of the final value.
        auto firstCrossing = [&](double fraction) -> std::optional<double> {
            const double level = fraction * final;
            if (sign * pts[0].y >= sign * level) return 0.0;
            for (size_t i = 1; i < pts.size(); ++i)
                if (sign * pts[i].y >= sign * level) return bisect(y, level, pts[i - 1].t, pts[i].t);
            return std::nullopt;
        };
        const std::optional<double> t10 = firstCrossing(0.1), t90 = firstCrossing(0.9);
        if (t10 && t90) info.riseTime = *t90 - *t10, info.riseStart = *t10;
        else r.notes.push_back("the step does not reach 90 % of its final value within the range: no rise time");
    } else {
        r.notes.push_back("the final value is 0: no rise time, overshoot or undershoot; the settling band is "
                          "taken about the largest |y|");
    }
    // Settling: the last time |y - final| leaves the band.
    info.settlingTime = settlingTimeOn(y, pts, final, settlingBand(pts, final, options.settlePct));
    if (!info.settlingTime) r.notes.push_back("the step has not settled within the range: no settling time");
    return r;
}

}  // namespace

TimeFunction stepFunction(const TimeFunction& h, std::optional<double> atZero) {
    TimeFunction f;
    f.higherImpulses = h.higherImpulses;
    // H(s)/s: each pole's series times that of 1/s = 1/(c + e) about it;
    // the origin's coefficient (the final value) is H(0) = H(oo) less the
    // pole terms at 0, or joins the series of a pole there.
    Complex origin = h.impulse;
    const PoleTerm* atOrigin = nullptr;
    for (const PoleTerm& t : h.terms) {
        const size_t m = t.coefficients.size();
        if (t.pole == Complex(0)) {
            atOrigin = &t;
            continue;
        }
        f.terms.push_back({t.pole, times(t.coefficients, reciprocal(t.pole, m), m)});
        for (size_t l = 0; l < m; ++l) origin += t.coefficients[l] / std::pow(-t.pole, double(m - l));
    }
    if (atZero && !atOrigin) origin = *atZero;
    std::vector<Complex> coefficients;
    if (atOrigin) coefficients = atOrigin->coefficients;
    coefficients.push_back(Complex(origin.real(), 0));
    f.terms.push_back({Complex(0), coefficients});
    return f;
}

TimeResponse computeTimeResponse(TimeResponseKind kind, const NetworkFunction& fn, const TimeResponseOptions& options) {
    const bool step = kind == TimeResponseKind::step;
    if (degreeOf(fn.numerator) < 0 || degreeOf(fn.denominator) < 0) {
        TimeResponse r;
        r.notes.push_back("N = 0 or D = 0: there is no response");
        return r;
    }
    const TimeFunction f = inverseLaplace(fn.numerator, fn.denominator, fn.zeros, fn.poles, step ? 1 : 0);
    const TimeFunction h = step ? inverseLaplace(fn.numerator, fn.denominator, fn.zeros, fn.poles) : f;
    bool settles = true;
    for (const PoleTerm& t : h.terms) settles = settles && t.pole.real() < 0;
    // H(0): the step's final value (the residue of H/s at the origin); the
    // impulse response's is 0.
    const double final = step && settles && !fn.numerator.empty() ? fn.numerator[0] / fn.denominator[0] : 0.0;
    return respond(kind, f, h, final, settles, {}, options);
}

TimeResponse computeTimeResponse(TimeResponseKind kind, const CircuitModel& model, const TimeResponseOptions& options) {
    std::vector<std::string> notes;
    const TimeFunction h = circuitTimeFunction(model, notes);
    bool settles = true;
    for (const PoleTerm& t : h.terms) settles = settles && t.pole.real() < 0;
    SparseAdjointSolver solver(model.system, model.table.outputIndexPlus, model.table.outputIndexMinus);
    std::optional<double> atZero;
    if (settles) {
        if (const std::optional<Complex> h0 = solver.response(0.0)) atZero = h0->real();
    }
    const bool step = kind == TimeResponseKind::step;
    const TimeFunction f = step ? stepFunction(h, atZero) : h;
    const double final = step && settles ? atZero.value_or(f.terms.back().coefficients.back().real()) : 0.0;
    return respond(kind, f, h, final, settles, std::move(notes), options);
}

}  // namespace koru
