/*
 * Builds dY/dx for one chosen element as two zeroed matrices that receive at most four entries.
 * The element's kind selects a derivative rule; two-terminal rules write at the node indices, the
 * inductor rule at its branch-current row. That row is found by counting unknowns in element
 * order, so it depends on the order of the table. The matrices are cleared before the first check,
 * which is why an early return leaves a zero stamp.
 */
#include "circuit/derivative_stamp.h"

#include <algorithm>

#include "circuit/element_kind.h"

namespace koru {

namespace {

// The four entries of a two-terminal element, assigned in a fixed order.
void stampPair(DerivativeStamp& stamp, bool capacitive, int a, int b, float diagonal,
               float offDiagonal) {
    auto entry = [&](int row, int column) -> float& {
        return capacitive ? stamp.at1(row, column) : stamp.at0(row, column);
    };
    entry(a, a) = diagonal;
    entry(b, b) = diagonal;
    entry(a, b) = offDiagonal;
    entry(b, a) = offDiagonal;
}

}  // namespace

int branchCurrentIndex(const NetworkFunction& nf, const NodeIndexTable& table, int element) {
    int index = table.nodeCount() + 1;
    // Clamped to the table, so an element number past the end counts all the elements. With 3
    // nodes and the elements V, R, L, the inductor is element 3 and gets row 4 + 1 = 5.
    const int before = std::min<int>(element - 1, static_cast<int>(nf.elements.size()));
    for (int e = 0; e < before; ++e) index += extraUnknowns(nf.elements[static_cast<size_t>(e)]);
    return index;
}

StampStatus buildDerivativeStamp(const NetworkFunction& nf, const NodeIndexTable& table,
                                 int element, int16_t matrixSize, DerivativeStamp& stamp) {
    const int16_t n = std::max<int16_t>(matrixSize, 0);
    const size_t entries = static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1);
    stamp.matrixSize = n;
    stamp.d0.assign(entries, 0.0f);
    stamp.d1.assign(entries, 0.0f);
    stamp.element = element;
    stamp.elementValue = 0;
    if (element < 1 || element > static_cast<int>(nf.elements.size()) ||
        element > static_cast<int>(table.nodeIndex.size())) {
        return StampStatus::noSuchElement;
    }
    const ElementRecord& record = nf.elements[static_cast<size_t>(element - 1)];
    const float x = record.value;
    // Stored before the node and zero checks, so a refused resistor or an outside node still
    // reports its value.
    stamp.elementValue = x;
    const int a = table.index(element, 1);
    const int b = table.index(element, 2);
    const ElementKind* kind = findKind(record);
    const DerivativeRule rule = kind ? kind->derivative : DerivativeRule::none;
    const bool twoTerminal = rule == DerivativeRule::conductance ||
                             rule == DerivativeRule::capacitor || rule == DerivativeRule::resistor;
    // Only rules that write at node indices are checked here; the inductor checks its own row, and
    // a kind without a rule returns ok with a zero stamp.
    if (twoTerminal && (a < 0 || b < 0 || a > n || b > n)) return StampStatus::outsideMatrix;

    switch (rule) {
        case DerivativeRule::conductance:
            stampPair(stamp, false, a, b, 1.0f, -1.0f);
            break;
        case DerivativeRule::capacitor:
            stampPair(stamp, true, a, b, 1.0f, -1.0f);
            break;
        case DerivativeRule::resistor: {
            if (x == 0.0f) return StampStatus::zeroResistor;
            // For x = 2 this is 0.25: -0.25 on the diagonal and +0.25 off it, the slope of 1/x.
            const float inverseSquare = 1.0f / (x * x);
            stampPair(stamp, false, a, b, -inverseSquare, inverseSquare);
            break;
        }
        case DerivativeRule::inductor: {
            const int m = branchCurrentIndex(nf, table, element);
            if (m > n) return StampStatus::outsideMatrix;
            stamp.at1(m, m) = -1.0f;
            break;
        }
        case DerivativeRule::none:
            break;
    }
    return StampStatus::ok;
}

}  // namespace koru
