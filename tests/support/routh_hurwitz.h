// Exact Routh-Hurwitz test of a polynomial with double coefficients, in
// rational arithmetic (GMP): the independent judge of closed-loop verdicts.
#pragma once

#include <gmpxx.h>

#include <vector>

namespace koru::test {

struct RouthResult {
    bool stable = false;   // every root in the open left half plane
    bool regular = false;  // no 0 in the first column: rhpRoots is exact
    int rhpRoots = 0;      // roots in the open right half plane (when regular)
};

// Roots of c (ascending coefficients, exact as rationals).
inline RouthResult routhHurwitz(const std::vector<mpq_class>& ascending) {
    std::vector<mpq_class> c = ascending;
    while (!c.empty() && c.back() == 0) c.pop_back();
    RouthResult r;
    if (c.empty()) return r;  // the zero polynomial: every s is a root
    const int n = static_cast<int>(c.size()) - 1;
    if (n == 0) {
        r.stable = r.regular = true;
        return r;
    }
    // Rows of the table, highest power first.
    std::vector<mpq_class> a(c.rbegin(), c.rend());
    std::vector<mpq_class> row0, row1;
    for (int k = 0; k <= n; k += 2) row0.push_back(a[size_t(k)]);
    for (int k = 1; k <= n; k += 2) row1.push_back(a[size_t(k)]);
    std::vector<mpq_class> first{row0[0]};
    for (int level = 1; level <= n; ++level) {
        if (row1.empty() || row1[0] == 0) return r;  // 0 in the first column: irregular
        first.push_back(row1[0]);
        std::vector<mpq_class> next;
        for (size_t k = 0; k + 1 < row0.size(); ++k) {
            const mpq_class b = k + 1 < row1.size() ? row1[k + 1] : mpq_class(0);
            next.push_back((row1[0] * row0[k + 1] - row0[0] * b) / row1[0]);
        }
        row0 = row1;
        row1 = next;
    }
    r.regular = true;
    for (size_t k = 1; k < first.size(); ++k)
        if (sgn(first[k]) != sgn(first[k - 1])) ++r.rhpRoots;
    r.stable = r.rhpRoots == 0;
    return r;
}

// The closed loop of num/den with feedback gain K = 1/q: roots of
// q D(s) - N(s) (the same roots as D - K N).
inline RouthResult closedLoopRouth(const std::vector<double>& num, const std::vector<double>& den,
                                   double q) {
    const size_t size = std::max(num.size(), den.size());
    std::vector<mpq_class> c(size, mpq_class(0));
    const mpq_class qq(q);
    for (size_t i = 0; i < den.size(); ++i) c[i] += qq * mpq_class(den[i]);
    for (size_t i = 0; i < num.size(); ++i) c[i] -= mpq_class(num[i]);
    return routhHurwitz(c);
}

}  // namespace koru::test
