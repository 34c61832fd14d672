/*
 * Answers what an element is by searching one constant table with a row per kind. findKind goes
 * from a table record to its row by letter and code, findNetlistKind from a SPICE letter to its
 * row; the two letters can differ, so the searches are not interchangeable. extraUnknowns and
 * isSensitivityKind read the row that findKind returns and fall back to 0 and false when there is
 * none. The rows are constant and static, so pointers to them stay valid while the program runs.
 */
#include "circuit/element_kind.h"

#include <array>
#include <cctype>

#include "platform/text_case.h"

namespace koru {
namespace {

using S = StampRule;
using D = DerivativeRule;
using T = ElementTrait;

// Rows are searched in order; the first one whose letter and code match is
// the kind (so the ideal amplifier stands before the amplifier of any code).
constexpr std::array<ElementKind, 15> kElementKinds{{
    // letter code netlist meaning terminals extra sens stamp derivative current traits
    {'R', "", 'R', "resistor (ohm)", 2, 0, true, S::resistor, D::resistor, false, T::hasValueDerivative},
    {'G', "", 0, "conductance (siemens)", 2, 0, true, S::conductance, D::conductance, false,
     T::hasValueDerivative},
    {'C', "", 'C', "capacitor (farad)", 2, 0, true, S::capacitor, D::capacitor, false,
     T::scalesWithFrequency | T::hasValueDerivative},
    {'L', "", 'L', "inductor (henry)", 2, 1, true, S::inductor, D::inductor, false,
     T::scalesWithFrequency | T::hasValueDerivative},
    {'V', "", 'V', "voltage source: the input, or 0 V to sense a current", 2, 1, false,
     S::voltageSource, D::none, false, T::setsBranchVoltage | T::isSource},
    {'I', "", 'I', "current source: the input", 2, 0, false, S::currentSource, D::none, false,
     T::isSource},
    {'S', "", 'E', "voltage-controlled voltage source (gain)", 4, 1, false, S::vcvs, D::none,
     false, T::setsBranchVoltage | T::hasValueDerivative},
    {'Y', "", 'G', "voltage-controlled current source (transconductance)", 4, 0, false, S::vccs,
     D::none, false, T::hasValueDerivative},
    {'F', "", 'F', "current-controlled current source (gain)", 2, 0, false, S::cccs, D::none,
     true, T::hasValueDerivative},
    {'T', "", 'H', "current-controlled voltage source (transresistance)", 2, 1, false, S::ccvs,
     D::none, true, T::setsBranchVoltage | T::hasValueDerivative},
    {'K', "", 'K', "coupling of two inductors (coefficient)", 4, 0, false, S::coupling, D::none,
     false, T::hasValueDerivative | T::joinsNoNodes},
    {'O', "IDEAL", 'O', "ideal operational amplifier (nullor)", 3, 1, false, S::nullor, D::none,
     false, T::isNullor},
    {'O', "", 0, "operational amplifier", 3, 2, false, S::none, D::none, false},
    {'N', "", 0, "element with one branch current", 2, 1, false, S::none, D::none, false},
    {'P', "", 0, "element with one branch current", 2, 1, false, S::none, D::none, false},
}};

}  // namespace

std::span<const ElementKind> elementKinds() { return kElementKinds; }

bool isIdealCode(std::string_view code) { return equalsNoCase(code, "IDEAL"); }

// The row order is part of the result: a row with an empty code takes any record of its letter and
// hides later rows of that letter.
const ElementKind* findKind(const ElementRecord& element) {
    const char letter = element.kind();
    for (const ElementKind& kind : kElementKinds) {
        if (kind.letter != letter) continue;
        // With letter O, the code "ideal" stops at the nullor row (1 extra unknown); another code
        // skips it and reaches the next O row (2 extra unknowns).
        if (!kind.code.empty() && !equalsNoCase(element.code, kind.code)) continue;
        return &kind;
    }
    return nullptr;
}

const ElementKind* findNetlistKind(char netlistLetter) {
    // 'G' finds the Y row, because the conductance row has netlist letter 0. Without the test for
    // 0, a zero argument would return that conductance row.
    for (const ElementKind& kind : kElementKinds)
        if (kind.netlistLetter != 0 && kind.netlistLetter == netlistLetter) return &kind;
    return nullptr;
}

int extraUnknowns(const ElementRecord& element) {
    const ElementKind* kind = findKind(element);
    return kind ? kind->extraUnknowns : 0;
}

bool isSensitivityKind(const ElementRecord& element) {
    const ElementKind* kind = findKind(element);
    return kind && kind->sensitivity;
}

}  // namespace koru
