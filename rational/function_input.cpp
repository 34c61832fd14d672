/*
 * Turns typed lists of coefficients or roots into the polynomials of a rational function, and a
 * rational function into a network model with its zeros and poles. Both list parsers split the
 * text with items() and keep the place of each item, so that an error can point at it.
 * typedNetworkFunction first scales the coefficients, then finds the roots of the scaled
 * polynomials, and last checks these roots by putting them back into the same polynomials.
 * typedRootsLost is a separate check, which compares typed roots with found ones. All polynomials
 * here are in ascending powers without zeros at the top, so the degree is the size less one.
 */
#include "rational/function_input.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <tuple>
#include <numbers>

#include "common/number_scan.h"
#include "platform/printable.h"
#include "polynomial/from_roots.h"
#include "polynomial/companion_roots.h"

namespace koru {
namespace {

constexpr NumberSyntax kListNumbers{false, false, false, false};

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The items of a list with the index where each starts.
std::vector<std::pair<size_t, std::string_view>> items(std::string_view text) {
    // The views point into the caller's text, which must outlive the result. A run of separators
    // counts as one, so "1, 2" gives the items (0, "1") and (3, "2").
    std::vector<std::pair<size_t, std::string_view>> out;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isSeparator(text[at])) ++at;
        const size_t from = at;
        while (at < text.size() && !isSeparator(text[at])) ++at;
        if (at > from) out.emplace_back(from, text.substr(from, at - from));
    }
    return out;
}

// A real number that is the whole of `item`, or its start when `rest`.
std::optional<double> number(std::string_view item, size_t* length) {
    // On failure `length` is left as it was, so callers test the result before they use it. A
    // number that overflows is refused in the same way as text that is no number.
    const std::optional<ScannedNumber> n = scanNumber(item, kListNumbers);
    if (!n || n->length == 0) return std::nullopt;
    double value = 0;
    if (decimalValue(n->decimal, value) == Conversion::Overflow) return std::nullopt;
    *length = n->length;
    return value;
}

bool isImaginaryUnit(char c) { return c == 'j' || c == 'J' || c == 'i' || c == 'I'; }

// "-1", "2j", "-1+2j", "j", "-j", "-1-j".
std::optional<Root> complexNumber(std::string_view item) {
    size_t length = 0;
    // An empty view or "+" gives 1, so a unit without a sign counts as positive.
    auto sign = [](std::string_view t) { return t == "-" ? -1.0 : 1.0; };
    // A lone unit with an optional sign.
    if (item.size() <= 2 && !item.empty() && isImaginaryUnit(item.back()) &&
        (item.size() == 1 || item[0] == '+' || item[0] == '-'))
        return Root{0.0, sign(item.substr(0, item.size() - 1))};
    // For "-1+2j" this reads -1 with length 2, leaving "+2j"; the second call then reads 2 with
    // length 2, and the one character left must be the unit.
    const std::optional<double> first = number(item, &length);
    if (!first) return std::nullopt;
    std::string_view rest = item.substr(length);
    if (rest.empty()) return Root{*first, 0.0};
    if (rest.size() == 1 && isImaginaryUnit(rest[0])) return Root{0.0, *first};
    if (rest[0] != '+' && rest[0] != '-') return std::nullopt;
    // The unit with only a sign before it, as in "-1-j", holds no digits for number() to read, so
    // it is handled before the second scan.
    if (rest.size() == 2 && isImaginaryUnit(rest[1])) return Root{*first, sign(rest.substr(0, 1))};
    const std::optional<double> second = number(rest, &length);
    if (!second || length + 1 != rest.size() || !isImaginaryUnit(rest.back())) return std::nullopt;
    return Root{*first, *second};
}

}  // namespace

std::vector<double> parseCoefficientList(std::string_view text) {
    std::vector<double> highestFirst;
    for (const auto& [at, item] : items(text)) {
        size_t length = 0;
        const std::optional<double> v = number(item, &length);
        // The scan may stop before the end of the item, as in "3x", so the length is compared as
        // well.
        if (!v || length != item.size()) throw TypedFunctionError(at, "\"" + shortItem(item) + "\" is not a number");
        highestFirst.push_back(*v);
    }
    if (highestFirst.empty()) throw TypedFunctionError(0, "no coefficients");
    return ascendingCoefficients(highestFirst);
}

// For the list "0 0 5 1" the reversed form is {1, 5, 0, 0} and the result {1, 5}, which is 5 s +
// 1. An empty list stays empty.
std::vector<double> ascendingCoefficients(const std::vector<double>& highestFirst) {
    std::vector<double> ascending(highestFirst.rbegin(), highestFirst.rend());
    while (ascending.size() > 1 && ascending.back() == 0.0) ascending.pop_back();
    return ascending;
}

int unpairedComplexRoot(const std::vector<Root>& roots) {
    std::vector<bool> paired(roots.size(), false);
    for (size_t i = 0; i < roots.size(); ++i) {
        if (roots[i].im == 0 || paired[i]) continue;
        for (size_t k = 0; k < roots.size(); ++k) {
            // The comparison is exact, with no tolerance: both numbers of a pair must have been
            // typed with the same value. Each root serves in one pair only, so -1+2j, -1+2j, -1-2j
            // returns 1, the second root being left alone.
            if (k == i || paired[k] || roots[k].re != roots[i].re || roots[k].im != -roots[i].im) continue;
            paired[i] = paired[k] = true;
            break;
        }
        if (!paired[i]) return int(i);
    }
    return -1;
}

std::vector<Root> parseRootList(std::string_view text) {
    std::vector<Root> roots;
    std::vector<size_t> where;
    for (const auto& [at, item] : items(text)) {
        const std::optional<Root> r = complexNumber(item);
        if (!r) throw TypedFunctionError(at, "\"" + shortItem(item) + "\" is not a number such as -1, 2j or -1+2j");
        roots.push_back(*r);
        where.push_back(at);
    }
    // `where` runs parallel to `roots`, so the index of the root gives the place of its item in
    // the text.
    if (const int i = unpairedComplexRoot(roots); i >= 0)
        throw TypedFunctionError(where[size_t(i)], "a complex root needs its conjugate in the list (the function is real)");
    return roots;
}

RationalFunction functionFromRoots(const std::vector<Root>& zeros, const std::vector<Root>& poles, double gain) {
    RationalFunction f;
    // With a gain of 0 the numerator is the single coefficient 0, which is the form
    // typedNetworkFunction recognizes and refuses.
    f.numerator = gain == 0 ? std::vector<double>{0.0} : polynomialFromRoots(zeros, gain);
    f.denominator = polynomialFromRoots(poles, 1.0);
    return f;
}

NetworkFunction typedNetworkFunction(const RationalFunction& f, const std::string& title,
                                     std::optional<double> normalizeHz) {
    // Only a single 0 counts as zero, so the polynomials must come in with their leading zeros
    // already dropped.
    auto isZero = [](const std::vector<double>& p) { return p.size() == 1 && p[0] == 0.0; };
    if (isZero(f.numerator)) throw TypedFunctionError(0, "the numerator is zero: H(s) = 0 has no response");
    if (isZero(f.denominator)) throw TypedFunctionError(0, "the denominator is zero");
    NetworkFunction nf;
    nf.title = title;
    nf.numerator = f.numerator;
    nf.denominator = f.denominator;
    if (normalizeHz) {
        // The frequency is rounded to float before it is used, so that the scaling agrees exactly
        // with the float stored in the block entry below.
        const double w0 = 2 * std::numbers::pi * double(static_cast<float>(*normalizeHz));
        for (auto* p : {&nf.numerator, &nf.denominator}) {
            // `power` holds w0^k at coefficient k. With w0 = 2, {2, 3, 1} becomes {2, 6, 4}, and
            // the roots -1 and -2 become -0.5 and -1.
            double power = 1;
            for (double& c : *p) {
                c *= power;
                power *= w0;
            }
            for (double c : *p)
                if (!std::isfinite(c))
                    throw TypedFunctionError(0, "a coefficient overflows double precision with the normalization");
        }
        nf.params[BlockEntry::FrequencyMode] = 1;
        nf.params[BlockEntry::NormalizingFrequency] = static_cast<float>(*normalizeHz);
    } else {
        nf.params[BlockEntry::FrequencyMode] = 0;
        nf.params[BlockEntry::NormalizingFrequency] = 1;
    }
    nf.params[BlockEntry::SensitivityFactor] = 1;
    const int n = static_cast<int>(nf.numerator.size()) - 1;
    const int m = static_cast<int>(nf.denominator.size()) - 1;
    nf.params[BlockEntry::FunctionDegree] = static_cast<float>(std::max(n, m));
    nf.params[BlockEntry::NumeratorDegree] = static_cast<float>(n);
    nf.params[BlockEntry::DenominatorDegree] = static_cast<float>(m);
    // The roots come from the scaled coefficients and so are in units of w0 when there is a
    // normalization. A constant has no roots and is not passed to the root finder.
    nf.zeros = n > 0 ? polynomialRoots(nf.numerator) : std::vector<Root>{};
    nf.poles = m > 0 ? polynomialRoots(nf.denominator) : std::vector<Root>{};
    // The counts are compared first because the residual check below looks only at the roots it is
    // given and would not notice a missing one.
    if (nf.zeros.size() != size_t(n) || nf.poles.size() != size_t(m))
        throw TypedFunctionError(0, "the root finder gave " + std::to_string(nf.zeros.size()) + " zeros and " +
                                        std::to_string(nf.poles.size()) + " poles for degrees " + std::to_string(n) +
                                        " and " + std::to_string(m));
    // The tuples hold pointers, so no list is copied. The zeros are checked first, and the first
    // failure is the one reported.
    for (const auto& [c, roots, kind] : {std::tuple{&nf.numerator, &nf.zeros, "zeros"},
                                         std::tuple{&nf.denominator, &nf.poles, "poles"}})
        if (const std::string lost = rootsUnconfirmed(*c, *roots, kind); !lost.empty())
            throw TypedFunctionError(0, lost);
    return nf;
}

namespace {

// Names at most four roots, to keep the message short: of six roots, four are written, followed by
// "and 2 more".
std::string listed(const std::vector<Root>& roots) {
    std::string out;
    for (size_t i = 0; i < roots.size() && i < 4; ++i) {
        char buf[64];
        if (roots[i].im == 0)
            std::snprintf(buf, sizeof buf, "%.6g", roots[i].re);
        else
            std::snprintf(buf, sizeof buf, "%.6g%+.6gj", roots[i].re, roots[i].im);
        out += (i ? ", " : "") + std::string(buf);
    }
    if (roots.size() > 4) out += " and " + std::to_string(roots.size() - 4) + " more";
    return out;
}

}  // namespace

// Horner's rule gives the value of the polynomial, and the same recurrence on absolute values
// gives the scale to judge it by. For {2, 3, 1} and the root -1 the value runs 1, 2, 0 and the
// size 1, 4, 6, so a residual up to 6e-8 passes. At -1.001 the residual is about 1e-3 and the root
// is reported.
std::string rootsUnconfirmed(const std::vector<double>& c, const std::vector<Root>& found, const std::string& kind) {
    std::vector<Root> bad;
    for (const Root& r : found) {
        const std::complex<double> x(r.re, r.im);
        std::complex<double> value = 0;
        double size = 0;
        for (size_t k = c.size(); k-- > 0;) {
            value = value * x + c[k];
            size = size * std::abs(x) + std::abs(c[k]);
        }
        // An infinite size would let any finite residual pass, so it is tested apart. The
        // comparison is negated so that a NaN value also counts as bad.
        if (!std::isfinite(size) || !(std::abs(value) <= kRootResidualTolerance * size)) bad.push_back(r);
    }
    if (bad.empty()) return "";
    return "the " + kind + " found (" + listed(bad) + ") are not roots of the polynomial within a relative residual of " +
           "1e-8: its coefficients span too many decades for double precision";
}

// Each typed root in turn takes the nearest found root still free, so a double root needs two
// found ones. A typed root that fails takes none, which leaves its nearest candidate free for the
// next.
std::string typedRootsLost(const std::vector<Root>& typed, const std::vector<Root>& found, const std::string& kind) {
    std::vector<bool> used(found.size(), false);
    std::vector<Root> lost;
    for (const Root& z : typed) {
        const std::complex<double> zc(z.re, z.im);
        int times = 0;
        // The count includes the root itself and is at least 1. For a double root the tolerance
        // becomes 100 * sqrt(2.2e-16), about 1.5e-6, and for a triple one about 6e-4.
        for (const Root& other : typed) times += other == z;
        const double tolerance =
            std::max(kTypedRootTolerance, 100 * std::pow(std::numeric_limits<double>::epsilon(), 1.0 / times));
        int best = -1;
        for (size_t i = 0; i < found.size(); ++i)
            if (!used[i] && (best < 0 || std::abs(std::complex<double>(found[i].re, found[i].im) - zc) <
                                             std::abs(std::complex<double>(found[size_t(best)].re, found[size_t(best)].im) - zc)))
                best = int(i);
        // The tolerance is relative, so a typed root at 0 is matched only by a found root of
        // exactly 0. When no free root is left, `best` is still -1 and the typed root is lost.
        if (best >= 0 &&
            std::abs(std::complex<double>(found[size_t(best)].re, found[size_t(best)].im) - zc) <= tolerance * std::abs(zc)) {
            used[size_t(best)] = true;
            continue;
        }
        lost.push_back(z);
    }
    if (lost.empty()) return "";
    return "the typed " + kind + " " + listed(lost) + " are not found again from the polynomial (relative tolerance 1e-6)" +
           ": their magnitudes span too many decades for double precision";
}

}  // namespace koru
