#include "complement/complement.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <utility>

namespace koru {

const std::array<double, 7> complementCheckFrequencies{0.1, 0.3, 0.7, 1.0, 1.5, 3.0, 10.0};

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

ComplementNumerator scaleNumerator(const std::vector<double>& monic, double g) {
    ComplementNumerator nc;
    const int n = static_cast<int>(monic.size()) - 1;
    nc.degree = n;
    for (int i = 0; i <= n; ++i) {
        double v = monic[static_cast<size_t>(i)] * g;
        if (std::fabs(v) < coefficientThreshold) v = 0;
        nc.c[static_cast<size_t>(n - i)] = v;
    }
    return nc;
}

namespace {

double magnitude2At(const double* c, int degree, double w) {
    std::complex<double> s(0, w), p = 0;
    for (int k = degree; k >= 0; --k) p = p * s + c[k];
    return std::norm(p);
}

}  // namespace

double complementCheckError(const ComplementInput& in, const ComplementNumerator& nc) {
    double worst = 0;
    for (double w : complementCheckFrequencies) {
        const double d2 = magnitude2At(in.b.data(), 10, w);
        if (d2 == 0) continue;
        const double n2 = magnitude2At(in.a.data(), 10, w);
        const double c2 = magnitude2At(nc.c.data(), nc.degree, w);
        const double error = std::fabs((c2 + n2) / d2 - 1);
        if (!std::isfinite(error)) return HUGE_VAL;
        worst = std::max(worst, error);
    }
    return worst;
}

ComplementComputation solveComplement(const ComplementInput& in, FunctionType type,
                                      double accuracy) {
    ComplementComputation r;
    r.difference = differencePolynomial(in);
    applyAccuracy(r.difference, accuracy);
    r.differenceDegree = differenceDegree(r.difference);

    int n = r.differenceDegree;
    const std::vector<double> coef(r.difference.begin(), r.difference.begin() + n + 1);
    r.search = computeZeros(n, coef, r.zeros);
    r.zeroCount = n;
    if (r.search.failed()) return r;

    r.selected = selectZeros(r.zeros);
    r.monic = expandZeros(r.selected);
    r.scale = scaleFactor(type, in, r.difference[static_cast<size_t>(r.differenceDegree)]);
    r.numerator = scaleNumerator(r.monic, r.scale);
    r.checkError = complementCheckError(in, r.numerator);
    return r;
}

}  // namespace koru
