#include "rational/function_input.h"

#include <cmath>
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
    auto sign = [](std::string_view t) { return t == "-" ? -1.0 : 1.0; };
    // A lone unit with an optional sign.
    if (item.size() <= 2 && !item.empty() && isImaginaryUnit(item.back()) &&
        (item.size() == 1 || item[0] == '+' || item[0] == '-'))
        return Root{0.0, sign(item.substr(0, item.size() - 1))};
    const std::optional<double> first = number(item, &length);
    if (!first) return std::nullopt;
    std::string_view rest = item.substr(length);
    if (rest.empty()) return Root{*first, 0.0};
    if (rest.size() == 1 && isImaginaryUnit(rest[0])) return Root{0.0, *first};
    if (rest[0] != '+' && rest[0] != '-') return std::nullopt;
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
        if (!v || length != item.size()) throw TypedFunctionError(at, "\"" + shortItem(item) + "\" is not a number");
        highestFirst.push_back(*v);
    }
    if (highestFirst.empty()) throw TypedFunctionError(0, "no coefficients");
    return ascendingCoefficients(highestFirst);
}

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
    if (const int i = unpairedComplexRoot(roots); i >= 0)
        throw TypedFunctionError(where[size_t(i)], "a complex root needs its conjugate in the list (the function is real)");
    return roots;
}

RationalFunction functionFromRoots(const std::vector<Root>& zeros, const std::vector<Root>& poles, double gain) {
    RationalFunction f;
    f.numerator = gain == 0 ? std::vector<double>{0.0} : polynomialFromRoots(zeros, gain);
    f.denominator = polynomialFromRoots(poles, 1.0);
    return f;
}

NetworkFunction typedNetworkFunction(const RationalFunction& f, const std::string& title,
                                     std::optional<double> normalizeHz) {
    auto isZero = [](const std::vector<double>& p) { return p.size() == 1 && p[0] == 0.0; };
    if (isZero(f.numerator)) throw TypedFunctionError(0, "the numerator is zero: H(s) = 0 has no response");
    if (isZero(f.denominator)) throw TypedFunctionError(0, "the denominator is zero");
    NetworkFunction nf;
    nf.title = title;
    nf.numerator = f.numerator;
    nf.denominator = f.denominator;
    if (normalizeHz) {
        const double w0 = 2 * std::numbers::pi * double(static_cast<float>(*normalizeHz));
        for (auto* p : {&nf.numerator, &nf.denominator}) {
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
    nf.zeros = n > 0 ? polynomialRoots(nf.numerator) : std::vector<Root>{};
    nf.poles = m > 0 ? polynomialRoots(nf.denominator) : std::vector<Root>{};
    return nf;
}

}  // namespace koru
