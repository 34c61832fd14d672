// A netlist in the common SPICE dialect, read as far as a linear circuit
// in the frequency domain needs, and flattened: every subcircuit instance
// replaced by its elements.
//
//   line 1            the title (always, whatever it holds)
//   * ...             a comment line; ";" and a "$" after a blank start a
//                     comment to the end of the line
//   + ...             continues the statement above
//   Rname n+ n- value     resistor (ohm)
//   Cname n+ n- value     capacitor (farad), optional ic=...
//   Lname n+ n- value     inductor (henry), optional ic=...
//   Kname Lname Lname k   coupling of two inductors, 0 < |k| <= 1
//   Vname n+ n- [DC v] [AC mag [phase]] [SIN(...) ...]
//   Iname n+ n- [DC i] [AC mag [phase]] [...]
//                         the input is the one source with an AC value
//                         (or the only source); H(s) = V(out) / V(in+ - in-)
//                         for a V input, V(out) / I(in) for an I input. Any
//                         other V is 0 V (a current sense), any other I is
//                         open.
//   Ename n+ n- nc+ nc- gain          voltage-controlled voltage source
//   Gname n+ n- nc+ nc- gm            voltage-controlled current source
//   Fname n+ n- Vname gain            current-controlled current source
//   Hname n+ n- Vname r               current-controlled voltage source
//   Oname in+ in- out [IDEAL]         this suite's own shorthand for an
//                         ideal operational amplifier: V(in+) = V(in-), no
//                         input current, the output drives any load
//   Xname n1 n2 ... subckt [params:] [p=value ...]   a subcircuit instance
//   .subckt name n1 n2 ... [params:] [p=default ...]  ...  .ends [name]
//   .param name=value [name=value ...]   values are numbers or expressions;
//                     read before the elements of its netlist or subcircuit,
//                     wherever it stands, as SPICE reads it
//   .include file     the lines of a file, named relative to the folder of
//                     the file that includes it
//   .end              ends the netlist; later lines are not read
//   .title text       replaces the title
// A value is a SPICE number (common/number_scan.h: 1M is milli, 1MEG mega, letters
// after the scale are ignored) or an expression in braces or single quotes
// (spice_expression.h), evaluated with the parameters in scope: those of
// the instance, of its subcircuit's .param lines and defaults, and of the
// netlist around it.
// Analysis and output commands (.ac, .tran, .op, .print, .options, a
// .control ... .endc block, ...) are skipped; other commands (.lib, .model,
// .global, ...) are refused.
//
// Flattening: an element R1 of instance X1 becomes R.X1.R1 (nested: R.X1.X2.R1,
// as SPICE simulators name them), a node n of it x1.n unless it is a port
// (then the node the instance connects) or the reference node. An instance
// of OPAMP_IDEAL whose body is the one voltage amplifier E out 0 inp inn
// (the ideal amplifier of opamp.lib) becomes the nullor O.X1 (code IDEAL).
//
// Element letters, scale suffixes, parameter, subcircuit and node names are
// read without regard to case; "0" and "gnd" are the reference node.
// Element names are kept in upper case.
#pragma once

#include <filesystem>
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
    std::string name;                // upper case, flattened; name[0] is the netlist letter
    const ElementKind* kind = nullptr;
    std::vector<std::string> nodes;  // canonical names: lower case, gnd -> "0"
    std::vector<int> nodeLines;      // the line of each node name
    double value = 0;                // as written (R, C, L, gains, k); V and I: 0
    int valueLine = 0;
    // "IDEAL" for an amplifier; the controlling V's name for F and H; the
    // two inductors' names "L1 L2" for K.
    std::string code;
    bool hasAc = false;              // V, I: an AC magnitude was given
    double acMagnitude = 0;
    int line = 0;                    // first line of the statement
    std::string file;                // the file of the statement
    std::string instance;            // "X1.X2" for an element of a subcircuit
};

struct Netlist {
    std::string fileLabel;  // names the file in messages
    std::string title;
    std::vector<NetlistElement> elements;
    int lastLine = 0;       // the line of .end, or the last line read
    // The files read: the netlist's own (when it was read from one) and
    // every included file, so that no output of a tool replaces one.
    std::vector<std::filesystem::path> files;
};

// Parses the text of a netlist; .include files are read relative to
// `folder`. Throws NetlistError for an unknown element, command, parameter
// or subcircuit, a value that does not parse, a line that does not have
// the form of its element, a duplicate element name, an include that
// cannot be read.
Netlist parseNetlist(std::string_view text, const std::string& fileLabel,
                     const std::filesystem::path& folder = {});

// Reads and parses the netlist file at `path` (named as given in messages).
Netlist readNetlistFile(const std::filesystem::path& path);

// "filter.cir line 7: what" (or "filter.cir: what" for line 0).
[[noreturn]] void failNetlist(const std::string& fileLabel, int line, const std::string& what);

// The place of an element in messages: "filter.cir line 7" or, inside a
// subcircuit, "opamp.lib line 4 (in X1)".
std::string placeOf(const NetlistElement& element, int line);

}  // namespace koru
