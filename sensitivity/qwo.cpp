/*
 * Turns a list of roots into rows for display. Each root is classified against the one above it,
 * and only ordinary roots get a derivative, Q and wo. Because classification looks just one row
 * back, the list has to be sorted first for conjugate pairs to be recognized.
 */
#include "sensitivity/qwo.h"

#include <cmath>
#include <utility>

#include "sensitivity/adjoint_sensitivity.h"

namespace koru {

namespace {

// The key is not the magnitude: -1+5j and -1-5j both give 4, while a real root at -3 gives -3 and
// sorts ahead of them.
double sortKey(const Root& r) { return std::fabs(r.im) + r.re; }

}  // namespace

void sortRoots(std::vector<Root>& roots) {
    for (size_t i = roots.size(); i >= 2; --i) {
        size_t largest = 1;
        for (size_t j = 2; j <= i; ++j) {
            if (sortKey(roots[j - 1]) > sortKey(roots[largest - 1])) largest = j;
        }
        std::swap(roots[i - 1], roots[largest - 1]);
    }
}

QwoRowKind classifyRoot(Root p, PreviousRoot previous) {
    if (p.re == 0.0 && p.im == 0.0) return QwoRowKind::origin;
    // Both roots are narrowed to single, so small double-precision differences within a pair do
    // not hide it. A repeated real root matches too, since 0 equals -0.
    if (static_cast<float>(p.re) == previous.re && static_cast<float>(p.im) == -previous.im)
        return QwoRowKind::conjugatePartner;
    return QwoRowKind::values;
}

QwoRow qwoValues(Root p, std::optional<Complex32> derivative, float elementValue, float factor) {
    QwoRow row;
    row.kind = QwoRowKind::values;
    row.root = p;
    double radius = std::sqrt(p.re * p.re + p.im * p.im);
    // The squares overflow for a root beyond 1E+154; hypot does not.
    if (!std::isfinite(radius)) radius = std::hypot(p.re, p.im);
    row.wo = static_cast<float>(radius);
    // For p = -3+4j the radius is 5 and Q = 5 / 3 / 2 = 0.833.
    row.onImaginaryAxis = p.re == 0.0;
    // radius / (p.re * -2), without the overflow of p.re * -2 (halving is
    // exact, so the value is the same).
    if (!row.onImaginaryAxis) row.q = static_cast<float>(radius / -p.re / 2.0);
    // Without a derivative the row still carries valid Q and wo; only sensitivityAvailable stays
    // false.
    if (!derivative) return row;

    const double x = elementValue;
    const double f = factor;
    const float woSquare = row.wo * row.wo;
    // With p = -3+4j, x = 2, f = 1 and dp/dx = -1, S(wo) = 2 * 3 / 25 = 0.24 and S(Q) = 0.24 - 2/3
    // = -0.427.
    const double sensitivityWo =
        x * f * (double(derivative->re) * p.re + double(derivative->im) * p.im) /
        double(woSquare);
    row.sensitivityWo = static_cast<float>(sensitivityWo);
    if (!row.onImaginaryAxis) {
        row.sensitivityQ =
            static_cast<float>(double(row.sensitivityWo) - x * double(derivative->re) * f / p.re);
    }
    // A wo or Q beyond single precision leaves the sensitivities without meaning.
    row.sensitivityAvailable = std::isfinite(row.sensitivityWo) && std::isfinite(row.sensitivityQ) &&
                               std::isfinite(row.wo) && std::isfinite(row.q);
    return row;
}

std::vector<QwoRow> computeQwoRows(const std::vector<Root>& roots, const CircuitMatrix& matrix,
                                   const NodeIndexTable& table, const DerivativeStamp& stamp,
                                   float factor) {
    std::vector<QwoRow> rows;
    rows.reserve(roots.size());
    PreviousRoot previous;
    SensitivityWorkspace work(matrix.matrixSize);
    for (const Root& p : roots) {
        const QwoRowKind kind = classifyRoot(p, previous);
        if (kind == QwoRowKind::values) {
            rows.push_back(
                qwoValues(p, rootDerivative(matrix, table, stamp, p, work), stamp.elementValue, factor));
        } else {
            QwoRow row;
            row.kind = kind;
            row.root = p;
            rows.push_back(row);
        }
        // Updated after every kind of row, so the next root is compared with its direct neighbour.
        previous = {static_cast<float>(p.re), static_cast<float>(p.im)};
    }
    return rows;
}

}  // namespace koru
