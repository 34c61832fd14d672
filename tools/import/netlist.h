// A SPICE-style netlist of the elements the suite can analyse.
//
//   line 1            the title (always, whatever it holds)
//   * ...             a comment line; ";" and a "$" after a blank start a
//                     comment to the end of the line
//   + ...             continues the statement above
//   Rname n+ n- value     resistor (ohm)
//   Cname n+ n- value     capacitor (farad), optional ic=...
//   Lname n+ n- value     inductor (henry), optional ic=...
//   Vname n+ n- [DC v] [AC mag [phase]] [SIN(...) ...]
//                         the input source; H(s) = V(out) / V(n+ - n-),
//                         so neither its DC nor its AC values enter H
//   Oname in+ in- out [IDEAL]
//                         ideal operational amplifier: V(in+) = V(in-),
//                         no input current, the output drives any load
//   .end              ends the netlist; later lines are not read
//   .title text       replaces the title
// Analysis and output commands (.ac, .tran, .op, .print, .options, a
// .control ... .endc block, ...) are skipped; commands that change the
// circuit (.subckt, .include, .lib, .param, .model, ...) are refused.
// Element letters, scale suffixes and node names are read without regard to
// case; "0" and "gnd" are the reference node. Element names are kept in
// upper case, so the first character is the kind letter of the element table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "circuit/element_kind.h"
#include "platform/pc.h"

namespace koru {

// A netlist that cannot be imported. The message names the file and, where
// there is one, the line: "filter.cir line 7: ...".
struct NetlistError : FatalError {
    using FatalError::FatalError;
};

// Canonical name of the reference node.
inline const std::string kReferenceNode = "0";

struct NetlistElement {
    std::string name;                // upper case; name[0] is the kind
    const ElementKind* kind = nullptr;  // R, C, L, V or O of the table
    std::vector<std::string> nodes;  // canonical names: lower case, gnd -> "0"
    std::vector<int> nodeLines;      // the line of each node name
    double value = 0;                // R, C, L as written; V 1; O 0
    int valueLine = 0;
    std::string code;                // "IDEAL" for an amplifier
    int line = 0;                    // first line of the statement
};

struct Netlist {
    std::string fileLabel;  // names the file in messages
    std::string title;
    std::vector<NetlistElement> elements;
    int lastLine = 0;       // the line of .end, or the last line read
};

// Parses the text of a netlist. Throws NetlistError for an unknown element,
// a value that does not parse, a line that does not have the form of its
// element, a duplicate element name or a refused command.
Netlist parseNetlist(std::string_view text, const std::string& fileLabel);

// "filter.cir line 7: what" (or "filter.cir: what" for line 0).
[[noreturn]] void failNetlist(const std::string& fileLabel, int line, const std::string& what);

}  // namespace koru
