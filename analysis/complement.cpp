#include "analysis/complement.h"

#include "polynomial/companion_roots.h"
#include "polynomial/polynomial.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <utility>

namespace koru {

ComplementInput complementInput(const NetworkFunction& nf) {
    ComplementInput in;
    for (size_t k = 0; k < in.a.size() && k < nf.numerator.size(); ++k) in.a[k] = nf.numerator[k];
    for (size_t k = 0; k < in.b.size() && k < nf.denominator.size(); ++k) in.b[k] = nf.denominator[k];
    in.denominatorDegree = nf.denominatorDegree();
    return in;
}

std::optional<std::string> refusedDegreeMessage(int numeratorDegree, int denominatorDegree) {
    const int degree = std::max(numeratorDegree, denominatorDegree);
    const std::string which = numeratorDegree >= denominatorDegree ? "Numerator" : "Denominator";
    if (degree > capacityDegreeLimit)
        return which + " degree " + std::to_string(degree) +
               " is above 20, the largest degree dualfn can hold.";
    if (degree > computedDegreeLimit)
        return which + " degree " + std::to_string(degree) +
               " is above 10, the largest degree dualfn computes.";
    return std::nullopt;
}

DifferencePolynomial differencePolynomial(const ComplementInput& in) {
    DifferencePolynomial c{};
    for (int k = 0; k <= 10; ++k) {
        double sum = 0;
        for (int i = 0; i <= 10; ++i) {
            const int j = 2 * k - i;
            if (j < 0 || j > 10) continue;
            const double term = in.b[i] * in.b[j] - in.a[i] * in.a[j];
            sum += (j % 2 == 0) ? term : -term;
        }
        c[static_cast<size_t>(2 * k)] = sum;
    }
    return c;
}

DifferencePolynomial differenceTermSizes(const ComplementInput& in) {
    DifferencePolynomial sizes{};
    for (int k = 0; k <= 10; ++k) {
        double sum = 0;
        for (int i = 0; i <= 10; ++i) {
            const int j = 2 * k - i;
            if (j < 0 || j > 10) continue;
            sum += std::fabs(in.b[i] * in.b[j]) + std::fabs(in.a[i] * in.a[j]);
        }
        sizes[static_cast<size_t>(2 * k)] = sum;
    }
    return sizes;
}

void dropRoundingResidue(DifferencePolynomial& c, const DifferencePolynomial& termSizes) {
    polynomial::Bounded<double> p{std::vector<double>(c.begin(), c.end()),
                                  std::vector<double>(termSizes.begin(), termSizes.end())};
    // An entry whose terms overflow is not residue.
    for (size_t i = 0; i < c.size(); ++i)
        if (!std::isfinite(p.magnitude[i])) p.magnitude[i] = 0;
    polynomial::dropResidue(p, residueUnits * std::numeric_limits<double>::epsilon() /
                                   polynomial::unitRoundoff<double>());
    for (size_t i = 0; i < c.size(); ++i) c[i] = i < p.value.size() ? p.value[i] : 0;
}

void applyAccuracy(DifferencePolynomial& c, double accuracy) {
    for (size_t i = 0; i < c.size(); i += 2)
        if (std::fabs(c[i]) < accuracy) c[i] = 0;
}

int differenceDegree(const DifferencePolynomial& c) {
    for (int i = 20; i >= 0; --i)
        if (c[static_cast<size_t>(i)] != 0) return i;
    return 0;
}

namespace {

// The pick of the imaginary-axis zeros. q holds their imaginary parts sorted
// by ascending magnitude; picked marks every other entry from the first.
//
// A realisable C has its zeros on the axis in conjugate pairs +jw, -jw of
// even multiplicity, and the numerator needs one zero of each conjugate
// pair. The every-other pick gives that only when the signs happen to
// alternate; a repeated zero is found to about 1E-8 only, so the copies of
// +jw and -jw fall into any order. Here the positive and the negative
// entries are paired by rank (the k-th smallest positive with the k-th
// smallest negative: conjugates), and the pairs two by two form the groups
// of one double pair +jw, +jw, -jw, -jw. A group of which the every-other
// pick took two entries of the same sign keeps the earlier one and takes
// the first entry of the other sign instead of the later one. Groups the
// every-other pick already balanced, entries exactly 0 and an odd pair left
// over keep the every-other pick, and the count never changes.
void balanceConjugatePicks(const std::vector<double>& q, std::vector<bool>& picked) {
    std::vector<size_t> positive, negative;
    for (size_t i = 0; i < q.size(); ++i) {
        if (q[i] > 0) positive.push_back(i);
        if (q[i] < 0) negative.push_back(i);
    }
    const size_t pairs = std::min(positive.size(), negative.size());
    for (size_t g = 0; g + 1 < pairs; g += 2) {
        const size_t pos[2] = {positive[g], positive[g + 1]};
        const size_t neg[2] = {negative[g], negative[g + 1]};
        const int pickedPos = int(picked[pos[0]]) + int(picked[pos[1]]);
        const int pickedNeg = int(picked[neg[0]]) + int(picked[neg[1]]);
        if (pickedPos + pickedNeg != 2 || pickedPos == 1) continue;
        const size_t* same = pickedPos == 2 ? pos : neg;
        const size_t* other = pickedPos == 2 ? neg : pos;
        picked[std::max(same[0], same[1])] = false;
        picked[std::min(other[0], other[1])] = true;
    }
}

}  // namespace

std::vector<Root> selectZeros(const ZeroTable& zeros) {
    std::vector<Root> selected;
    std::vector<double> q;
    for (const Root& z : zeros.entries) {
        if (z.re > 0)
            selected.push_back(z);
        else if (z.re == 0)
            q.push_back(z.im);
    }
    // Selection sort by ascending magnitude; of several equal largest values
    // the first in the current order goes to the end.
    for (size_t i = q.size(); i >= 2; --i) {
        size_t m = 0;
        for (size_t j = 1; j < i; ++j)
            if (std::fabs(q[j]) > std::fabs(q[m])) m = j;
        std::swap(q[i - 1], q[m]);
    }
    std::vector<bool> picked(q.size(), false);
    for (size_t i = 0; i < q.size(); i += 2) picked[i] = true;
    balanceConjugatePicks(q, picked);
    for (size_t i = 0; i < q.size(); ++i)
        if (picked[i]) selected.push_back(Root{0, q[i]});
    return selected;
}

std::vector<double> expandZeros(const std::vector<Root>& zeros) {
    // Product of (s - z) multiplied in one factor at a time; p[k] is the
    // coefficient of s^(n-k), that is (-1)^k times the k-th elementary
    // symmetric sum of the zeros.
    std::vector<std::complex<double>> p{1.0};
    for (const Root& r : zeros) {
        const std::complex<double> z(r.re, r.im);
        p.push_back(0.0);
        for (size_t k = p.size() - 1; k >= 1; --k) p[k] -= z * p[k - 1];
    }
    std::vector<double> a(p.size());
    for (size_t k = 0; k < p.size(); ++k) a[k] = k <= 10 ? p[k].real() : 0.0;
    return a;
}

double scaleFactor(FunctionType type, const ComplementInput& in, double leadingDifference) {
    double named = 0;
    if (type == FunctionType::highPass) {
        named = in.b[0];
    } else if (in.denominatorDegree >= 0 && in.denominatorDegree <= computedDegreeLimit) {
        named = in.b[static_cast<size_t>(in.denominatorDegree)];
    }
    const double magnitude = std::sqrt(std::fabs(leadingDifference));
    return named < 0 ? -magnitude : magnitude;
}

ComplementNumerator scaleNumerator(const std::vector<double>& monic, double g, double threshold) {
    ComplementNumerator nc;
    const int n = static_cast<int>(monic.size()) - 1;
    nc.degree = n;
    for (int i = 0; i <= n; ++i) {
        double v = monic[static_cast<size_t>(i)] * g;
        if (std::fabs(v) < threshold) v = 0;
        nc.c[static_cast<size_t>(n - i)] = v;
    }
    return nc;
}

std::vector<double> checkFrequencies(const ComplementInput& in, const ZeroTable& differenceZeros);

namespace {

constexpr double eps = std::numeric_limits<double>::epsilon();

// Pairs closer than this fraction of their magnitude, and near the axis by
// the same fraction, are candidates for a double root.
constexpr double doublePairReach = 1E-3;
// C at the placed double root must be within this many units of rounding of
// the size of its terms.
constexpr double doubleRootResidueUnits = 1000;

std::complex<double> toComplex(const Root& r) { return {r.re, r.im}; }

// sum |c(k)| x^k: the size of the terms of C at |s| = x, against which
// the rounding of C(s) is measured.
double termSize(const std::vector<double>& c, double x) {
    std::vector<double> magnitudes(c.size());
    for (size_t k = 0; k < c.size(); ++k) magnitudes[k] = std::fabs(c[k]);
    return polynomial::evaluate(magnitudes, x);
}
// + 0.0 turns a -0 part into +0.
Root toRoot(std::complex<double> z) { return Root{z.real() + 0.0, z.imag() + 0.0}; }

double magnitude2At(const double* c, int degree, double w) {
    std::complex<double> s(0, w), p = 0;
    for (int k = degree; k >= 0; --k) p = p * s + c[k];
    return std::norm(p);
}

std::vector<double> trimmed(const double* c, size_t count) {
    std::vector<double> v(c, c + count);
    while (!v.empty() && v.back() == 0) v.pop_back();
    return v;
}

// lo, hi: lowest and highest non-zero coefficient; the frequency scale
// |c(lo)/c(hi)|^(1/(hi-lo)) when there are two.
bool frequencyScaleOf(const std::array<double, 11>& c, double& w0) {
    int lo = -1, hi = -1;
    for (int k = 0; k <= 10; ++k)
        if (c[static_cast<size_t>(k)] != 0) {
            if (lo < 0) lo = k;
            hi = k;
        }
    if (lo < 0 || hi == lo) return false;
    w0 = std::pow(std::fabs(c[static_cast<size_t>(lo)]) / std::fabs(c[static_cast<size_t>(hi)]),
                  1.0 / (hi - lo));
    return std::isfinite(w0) && w0 > 0;
}

// The power of two nearest to v when v lies outside 1/16 ... 16, else 0.
int exponentOutsideBand(double v) {
    if (!(v > 0) || !std::isfinite(v) || (v >= 1.0 / 16 && v <= 16)) return 0;
    return std::clamp(static_cast<int>(std::lround(std::log2(v))), -200, 200);
}

// c[k] 2^(k perPower + offset) for every k, nullopt unless every value
// comes back exactly (no overflow, no lost digits).
std::optional<std::vector<double>> scaledExactly(const std::vector<double>& c, int perPower, int offset) {
    std::vector<double> out(c.size());
    for (size_t k = 0; k < c.size(); ++k) {
        const int e = static_cast<int>(k) * perPower + offset;
        out[k] = std::ldexp(c[k], e);
        if (!std::isfinite(out[k]) || std::ldexp(out[k], -e) != c[k]) return std::nullopt;
    }
    return out;
}

// Zeros of C nearer the origin than this (in the scaled copy) are left as
// the search gives them: their factors are s to within the coefficient
// threshold.
constexpr double originReach = 1E-10;

// C with its k lowest coefficients exactly 0 has a k-fold zero at the
// origin. The search gives it as k small zeros, and a double zero comes out
// as +d, -d with d about 1E-8, which would give the complement a factor
// s - d. The k smallest zeros become exactly 0 when one of them is further
// out than originReach.
void placeOriginZeros(const std::vector<double>& c, ZeroTable& zeros) {
    size_t k = 0;
    while (k + 1 < c.size() && c[k] == 0) ++k;
    if (k == 0 || k > zeros.entries.size()) return;
    std::vector<size_t> order(zeros.entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto magnitude = [&](size_t i) { return std::hypot(zeros.entries[i].re, zeros.entries[i].im); };
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return magnitude(x) < magnitude(y); });
    if (magnitude(order[k - 1]) <= originReach) return;
    for (size_t i = 0; i < k; ++i) zeros.entries[order[i]] = Root{0, 0};
}

// c s^j stays below coefficientThreshold times |D(jw)| at every frequency.
bool negligibleTerm(const ComplementInput& in, double c, int j, const std::vector<double>& frequencies) {
    for (double w : frequencies) {
        const double term = std::fabs(c) * std::pow(w, j);
        if (!(term < coefficientThreshold * std::sqrt(magnitude2At(in.b.data(), 10, w)))) return false;
    }
    return true;
}

// The zeros, the selection and the numerator from one zero table of the
// scaled C, in the units of the function.
struct Attempt {
    ZeroTable zeros;
    int doubleZerosPlaced = 0;
    std::vector<Root> selected;
    std::vector<double> monic;
    ComplementNumerator numerator;
    PowerCheck check;
};

// sign: that of the scale factor (the named coefficient of D).
Attempt complementFromZeros(const ComplementInput& in, const std::vector<double>& scaledC,
                            ZeroTable scaledZeros, const FunctionScale& fs, double sign) {
    Attempt a;
    placeOriginZeros(scaledC, scaledZeros);
    a.doubleZerosPlaced = placeDoubleAxisZeros(scaledC, scaledZeros);
    const std::vector<Root> selected = selectZeros(scaledZeros);
    const std::vector<double> monic = expandZeros(selected);
    const double g = std::copysign(std::sqrt(std::fabs(scaledC.back())), sign);
    const ComplementNumerator scaledNc = scaleNumerator(monic, g, 0);

    // Back to the units of the function: z = 2^f z~, A(k) = 2^(k f) A~(k),
    // c(j) = 2^(m - j f) c~(j).
    const int f = fs.frequencyExponent, m = fs.magnitudeExponent;
    for (const Root& z : scaledZeros.entries)
        a.zeros.entries.push_back(Root{std::ldexp(z.re, f), std::ldexp(z.im, f)});
    for (const Root& z : selected) a.selected.push_back(Root{std::ldexp(z.re, f), std::ldexp(z.im, f)});
    for (size_t k = 0; k < monic.size(); ++k) a.monic.push_back(std::ldexp(monic[k], static_cast<int>(k) * f));
    a.numerator.degree = scaledNc.degree;
    for (int j = 0; j <= scaledNc.degree; ++j)
        a.numerator.c[static_cast<size_t>(j)] = std::ldexp(scaledNc.c[static_cast<size_t>(j)], m - j * f);
    // The threshold of small coefficients applies in the scaled copy, and
    // only to terms that stay negligible against D(jw) over the range.
    const std::vector<double> frequencies = checkFrequencies(in, a.zeros);
    for (int j = 0; j <= scaledNc.degree; ++j) {
        double& c = a.numerator.c[static_cast<size_t>(j)];
        if (std::fabs(scaledNc.c[static_cast<size_t>(j)]) < coefficientThreshold &&
            negligibleTerm(in, c, j, frequencies))
            c = 0;
    }
    a.check = checkComplement(in, a.numerator, a.zeros);
    return a;
}

}  // namespace

int placeDoubleAxisZeros(const std::vector<double>& c, ZeroTable& zeros) {
    if (c.size() < 3) return 0;
    std::vector<double> dc(c.size() - 1);
    for (size_t k = 1; k < c.size(); ++k) dc[k - 1] = static_cast<double>(k) * c[k];
    const size_t n = zeros.entries.size();
    std::vector<bool> placed(n, false);
    auto nearAxis = [](std::complex<double> z) {
        const double m = std::abs(z);
        return m > 0 && std::isfinite(m) && std::fabs(z.real()) <= doublePairReach * m;
    };
    int count = 0;
    for (size_t i = 0; i < n; ++i) {
        const std::complex<double> zi = toComplex(zeros.entries[i]);
        if (placed[i] || !nearAxis(zi)) continue;
        const double reach = doublePairReach * std::abs(zi);
        size_t best = n;
        double bestDistance = reach;
        for (size_t j = 0; j < n; ++j) {
            const std::complex<double> zj = toComplex(zeros.entries[j]);
            if (j == i || placed[j] || !nearAxis(zj) || zi.imag() * zj.imag() <= 0) continue;
            const double distance = std::abs(zi - zj);
            if (distance <= bestDistance) {
                bestDistance = distance;
                best = j;
            }
        }
        if (best == n) continue;
        const std::complex<double> mean = (zi + toComplex(zeros.entries[best])) / 2.0;
        const std::complex<double> root(0, polishRoot(dc, mean).imag());
        if (std::abs(root - mean) > reach) continue;
        const double residue = std::abs(polynomial::evaluate(c, root));
        if (residue > doubleRootResidueUnits * eps * termSize(c, std::abs(root))) continue;
        zeros.entries[i] = zeros.entries[best] = toRoot(root);
        placed[i] = placed[best] = true;
        ++count;
    }
    return count;
}

bool companionZeros(const std::vector<double>& c, ZeroTable& zeros) {
    std::vector<double> inSquare;  // C(s) = P(s^2)
    for (size_t k = 0; k < c.size(); k += 2) inSquare.push_back(c[k]);
    for (size_t k = 1; k < c.size(); k += 2)
        if (c[k] != 0) return false;
    const std::optional<std::vector<std::complex<double>>> roots = companionRoots(inSquare);
    if (!roots) return false;
    zeros.entries.clear();
    for (const std::complex<double>& x : *roots) {
        std::complex<double> s;
        if (x.imag() == 0)
            s = x.real() < 0 ? std::complex<double>(0, std::sqrt(-x.real())) : std::sqrt(x.real());
        else
            s = std::sqrt(x);
        zeros.entries.push_back(toRoot(s));
        zeros.entries.push_back(toRoot(-s));
    }
    return zeros.size() + 1 == static_cast<int>(c.size());
}

FunctionScale functionScale(const ComplementInput& in) {
    double w0 = 1;
    if (!frequencyScaleOf(in.b, w0) && !frequencyScaleOf(in.a, w0)) w0 = 1;
    FunctionScale fs;
    fs.frequencyExponent = exponentOutsideBand(w0);
    double largest = 0;
    for (int pass = 0; pass < 2 && largest == 0; ++pass) {
        const std::array<double, 11>& c = pass == 0 ? in.b : in.a;
        for (size_t k = 0; k < c.size(); ++k)
            largest = std::max(largest, std::fabs(std::ldexp(c[k], static_cast<int>(k) * fs.frequencyExponent)));
    }
    fs.magnitudeExponent = exponentOutsideBand(largest);
    return fs;
}

std::vector<double> checkFrequencies(const ComplementInput& in, const ZeroTable& differenceZeros) {
    std::vector<double> magnitudes, sharp;
    for (const std::array<double, 11>* c : {&in.a, &in.b})
        if (const auto roots = companionRoots(trimmed(c->data(), c->size())))
            for (const std::complex<double>& z : *roots) {
                const double m = std::abs(z);
                magnitudes.push_back(m);
                // A lightly damped root makes |H| change within m (1 +- d),
                // d = |Re z| / m: points across that width.
                const double d = m > 0 ? std::fabs(z.real()) / m : 1;
                if (d < 0.1)
                    for (double k : {-3.0, -2.0, -1.0, -0.5, 0.0, 0.5, 1.0, 2.0, 3.0}) sharp.push_back(m * (1 + k * d));
            }
    std::vector<double> axis;
    for (const Root& z : differenceZeros.entries) {
        const double m = std::hypot(z.re, z.im);
        if (z.re == notFoundMarker || !std::isfinite(m)) continue;
        // On the axis, or split off it by rounding.
        if (z.im != 0 && std::fabs(z.re) <= 1E-6 * m) axis.push_back(std::fabs(z.im));
    }
    double lo = HUGE_VAL, hi = 0;
    for (double m : magnitudes)
        if (m > 0 && std::isfinite(m)) {
            lo = std::min(lo, m);
            hi = std::max(hi, m);
        }
    if (hi == 0) lo = hi = std::ldexp(1.0, functionScale(in).frequencyExponent);
    lo /= checkReach;
    hi *= checkReach;

    std::vector<double> frequencies;
    const double decades = std::log10(hi / lo);
    const int steps = std::clamp(static_cast<int>(std::ceil(decades * checkPointsPerDecade)), 1, 4000);
    for (int i = 0; i <= steps; ++i) frequencies.push_back(lo * std::pow(hi / lo, double(i) / steps));
    for (double w : sharp)
        if (w >= lo && w <= hi) frequencies.push_back(w);
    std::sort(axis.begin(), axis.end());
    for (size_t i = 0; i < axis.size(); ++i) {
        if (axis[i] < lo || axis[i] > hi) continue;
        frequencies.push_back(axis[i]);
        if (i > 0 && axis[i - 1] >= lo) frequencies.push_back(std::sqrt(axis[i - 1] * axis[i]));
    }
    return frequencies;
}

PowerCheck checkComplement(const ComplementInput& in, const ComplementNumerator& nc,
                           const ZeroTable& differenceZeros) {
    const std::vector<double> frequencies = checkFrequencies(in, differenceZeros);
    PowerCheck check;
    check.lowFrequency = *std::min_element(frequencies.begin(), frequencies.end());
    check.highFrequency = *std::max_element(frequencies.begin(), frequencies.end());
    for (double w : frequencies) {
        const double d2 = magnitude2At(in.b.data(), 10, w);
        if (d2 == 0) continue;
        const double n2 = magnitude2At(in.a.data(), 10, w);
        const double c2 = magnitude2At(nc.c.data(), nc.degree, w);
        double error = std::fabs((c2 + n2) / d2 - 1);
        if (!std::isfinite(error)) error = HUGE_VAL;
        if (error > check.error || (check.error == 0 && check.errorFrequency == 0)) {
            check.error = std::max(check.error, error);
            check.errorFrequency = w;
        }
        const double gain = std::sqrt(n2 / d2);
        if (gain > check.largestGain) {
            check.largestGain = gain;
            check.gainFrequency = w;
        }
    }
    return check;
}

ComplementComputation solveComplement(const ComplementInput& in, FunctionType type, Accuracy accuracy) {
    ComplementComputation r;
    r.difference = differencePolynomial(in);
    const DifferencePolynomial sizes = differenceTermSizes(in);
    if (accuracy.typed) {
        DifferencePolynomial residueOnly = r.difference;
        dropRoundingResidue(residueOnly, sizes);
        applyAccuracy(r.difference, *accuracy.typed);
        for (size_t i = 0; i < r.difference.size(); i += 2)
            if (r.difference[i] == 0 && residueOnly[i] != 0) ++r.droppedByAccuracy;
    } else {
        dropRoundingResidue(r.difference, sizes);
    }
    r.differenceDegree = differenceDegree(r.difference);
    const int d = r.differenceDegree;
    const std::vector<double> coef(r.difference.begin(), r.difference.begin() + d + 1);

    // The search runs on the function scaled near 1 (exactly, by powers of
    // two); without an exact scaling, on the function as given.
    FunctionScale fs = functionScale(in);
    std::optional<std::vector<double>> scaled =
        scaledExactly(coef, fs.frequencyExponent, -2 * fs.magnitudeExponent);
    if (!scaled) {
        fs = FunctionScale{};
        scaled = coef;
    }

    int n = d;
    ZeroTable newtonZeros;
    r.search = computeZeros(n, *scaled, newtonZeros);
    r.searchZeros = newtonZeros;
    r.zeroCount = n;
    r.scale = scaleFactor(type, in, r.difference[static_cast<size_t>(d)]);
    const double sign = r.scale < 0 ? -1 : 1;

    auto take = [&](Attempt a, ZeroSource source) {
        r.zeros = std::move(a.zeros);
        r.zeroCount = r.zeros.size();
        r.doubleZerosPlaced = a.doubleZerosPlaced;
        r.selected = std::move(a.selected);
        r.monic = std::move(a.monic);
        r.numerator = a.numerator;
        r.check = a.check;
        r.zeroSource = source;
    };
    auto companionAttempt = [&]() -> std::optional<Attempt> {
        ZeroTable t;
        if (!companionZeros(*scaled, t)) return std::nullopt;
        snapZeroParts(t, t.size());
        return complementFromZeros(in, *scaled, std::move(t), fs, sign);
    };

    if (r.search.failed()) {
        r.zeros = newtonZeros;  // the markers, as the search left them
        if (std::optional<Attempt> a = companionAttempt()) take(std::move(*a), ZeroSource::companionAfterFailure);
        return r;
    }
    take(complementFromZeros(in, *scaled, std::move(newtonZeros), fs, sign), ZeroSource::newton);
    if (!r.check.passed() && !r.check.noComplement()) {
        if (std::optional<Attempt> a = companionAttempt()) {
            ComplementComputation newton = r;
            take(std::move(*a), ZeroSource::companionForAccuracy);
            // The companion's accurate axis zeros may show that |H| > 1
            // between two of them: that verdict holds.
            if (!(r.check.error < newton.check.error) && !r.check.noComplement()) r = std::move(newton);
        }
    }
    return r;
}

}  // namespace koru
