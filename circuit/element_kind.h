// The element kinds of the element table: one row per kind, read by the
// netlist reader, the matrix stamp, the derivative stamp, tolscan's element
// selection and the importer.
//
// A kind is known by the first character of the element's name (its
// letter), and for the amplifier also by its code ("IDEAL" in any case
// marks the ideal form). The letter in a SPICE netlist is not always the
// letter in the element table: a SPICE G is a voltage-controlled current
// source, while G in the table is a conductance, and the controlled
// sources with an output branch current must carry a letter that tolscan
// counts one extra unknown for. The importer writes the table letter in
// front of the SPICE name where they differ (E1 -> SE1).
//
// Extra unknowns are counted as tolscan counts them when it looks for an
// inductor's branch-current row: one for V, N, P, L, S and T, one for an
// ideal amplifier and two for any other amplifier, none for the rest. The
// matrix stamp gives every kind exactly that many rows, so that the rows
// found by counting are the rows stamped.
//
// To add a kind: one row in kElementKinds (element_kind.cpp); a stamp rule
// of its own when none of the existing ones fits (mna_stamp.cpp), and, when
// its value can be varied, a derivative rule (derivative_stamp.cpp).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/network_function.h"

namespace koru {

// How an element enters Y(s) = G + s*C and the excitation. Node slots are
// A, B, C, D of the element record.
enum class StampRule {
    none,           // carried in the table, not stamped
    resistor,       // 1/x between A and B in G
    conductance,    // x between A and B in G
    capacitor,      // x between A and B in C
    inductor,       // branch row k: V(A) - V(B) - s x I(k) = 0
    voltageSource,  // branch row k: V(A) - V(B) = x (the input, or 0 V)
    currentSource,  // x flows from A through the source to B
    vcvs,           // branch row k: V(A) - V(B) = x (V(C) - V(D))
    vccs,           // x (V(C) - V(D)) flows from A through the source to B
    cccs,           // x I(control) flows from A through the source to B
    ccvs,           // branch row k: V(A) - V(B) = x I(control)
    coupling,       // mutual inductance k sqrt(L1 L2) between two inductors
    nullor,         // ideal amplifier: V(A) = V(B), output current into C
};

// How tolscan differentiates Y(s) by the element's value x.
enum class DerivativeRule {
    none,         // no sensitivity: tolscan declines the element
    conductance,  // dG/dx = +1 pattern between A and B
    capacitor,    // dC/dx = +1 pattern between A and B
    resistor,     // dG/dx = -1/x^2 pattern between A and B
    inductor,     // dC/dx = -1 on the branch row
};

// What the importer and the double-precision derivatives ask of a kind,
// beyond its stamp: bits of ElementKind::traits.
enum ElementTrait : unsigned {
    scalesWithFrequency = 1,  // its value is multiplied by wo when a netlist is normalized (C, L)
    setsBranchVoltage = 2,    // its branch row sets V(A) - V(B): A and B must differ (V, E, H)
    isSource = 4,             // an independent source: the input, or 0 in the frequency domain (V, I)
    isNullor = 8,             // the ideal amplifier: its output ties node C to the reference node
    hasValueDerivative = 16,  // the double-precision adjoint differentiates by its value
    joinsNoNodes = 32,        // no current flows through it between its nodes (K couples two inductors)
};

struct ElementKind {
    char letter;                 // first character of the name in the table
    std::string_view code;       // the code that marks this row ("" = any)
    char netlistLetter;          // its letter in a SPICE netlist (0 = none)
    std::string_view meaning;
    int terminals;               // node slots used, A ... D
    int extraUnknowns;           // matrix rows after the node rows
    bool sensitivity;            // tolscan computes the sensitivity of its value
    StampRule stamp;
    DerivativeRule derivative;
    bool controlledByCurrent;    // code names the V element whose current controls it
    unsigned traits = 0;         // ElementTrait bits

    bool has(ElementTrait trait) const { return (traits & trait) != 0; }
};

// Every kind the suite tells apart.
std::span<const ElementKind> elementKinds();

// The kind of an element record: by letter (compared exactly) and code.
// Letters that the suite does not know are nullptr.
const ElementKind* findKind(const ElementRecord& element);
// The kind a netlist letter (upper case) stands for, nullptr when none.
const ElementKind* findNetlistKind(char netlistLetter);

// Extra unknowns (branch currents) an element adds to the formulation; 0
// for an unknown letter.
int extraUnknowns(const ElementRecord& element);

// True when tolscan computes the sensitivity of the element's value: its
// kind letter is R, C, L or G (upper case, compared exactly).
bool isSensitivityKind(const ElementRecord& element);

// "IDEAL" compared without regard to case.
bool isIdealCode(std::string_view code);

}  // namespace koru
