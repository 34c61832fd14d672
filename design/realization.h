// A realized filter: its parts with their ideal and chosen values, its
// amplifiers, and the netlist that ngspice and koru-import read.
#pragma once

#include <string>
#include <vector>

#include "design/e_series.h"
#include "design/sections.h"

namespace koru::design {

enum class Topology { none, sallenKey, mfb, towThomas, khn, lcLadder };

struct TopologyInfo {
    Topology topology;
    std::string_view name;  // as --realize names it
    bool active;
};

inline constexpr TopologyInfo kTopologies[] = {
    {Topology::none, "none", false},          {Topology::sallenKey, "sallen-key", true},
    {Topology::mfb, "mfb", true},             {Topology::towThomas, "tow-thomas", true},
    {Topology::khn, "khn", true},             {Topology::lcLadder, "lc-ladder", false},
};

const TopologyInfo& topologyInfo(Topology t);

struct Part {
    std::string name;        // "R1A": its letter is its kind
    std::string a, b;        // nodes
    double ideal = 0;        // the exact value: a capacitor's by the design rule, a
                             // resistor's for the capacitors chosen (before rounding)
    double value = 0;        // the value chosen
    std::string series;      // "E96", "exact", "computed"
    char kind() const { return name.empty() ? ' ' : name[0]; }
};

struct Amplifier {
    std::string name;        // "X1A"
    std::string plus, minus, out;
};

// The operational amplifier of the active sections: the ideal one or the
// one-pole model of opamp.lib.
struct AmplifierModel {
    bool ideal = true;
    double a0 = 1e5;
    double gbwHz = 1e6;
};

// The realized section's function: (n2 s^2 + n1 s + n0) / (d2 s^2 + d1 s + d0),
// from the chosen values (ideal amplifiers).
struct SectionFunction {
    double n2 = 0, n1 = 0, n0 = 0, d2 = 0, d1 = 0, d0 = 1;
    Complex at(Complex s) const { return ((n2 * s + n1) * s + n0) / ((d2 * s + d1) * s + d0); }
};

struct RealizedSection {
    Section target;
    SectionFunction realized;
    double deviationDb = 0;  // largest |dB| difference from the target near wo
};

struct PartSeries {
    ESeries resistors;
    ESeries capacitors;
    double impedance = 1e4;  // ohms: the resistor level of the active sections, a ladder's source
    double loadRatio = 0;    // a ladder's load / source (0: the family's own)
};

struct Realization {
    Topology topology = Topology::none;
    std::vector<Part> parts;
    std::vector<Amplifier> amplifiers;
    std::vector<RealizedSection> sections;
    AmplifierModel amplifier;
    double sign = 1;          // the realized function is sign * H
    std::string outputNode = "out";
    std::string netlist;      // design.cir
    std::string note;         // how the values were chosen
};

// The cascade of `sections` in topology `t` (active), each section's free
// ratio used to stay closest to its ideal response with the parts of
// `series`. Throws DesignError for a section the topology cannot realize
// (Sallen-Key or MFB for a notch, ...), naming what would.
Realization realizeCascade(const std::vector<Section>& sections, Topology t, const PartSeries& series,
                           const AmplifierModel& amplifier);

// The netlist text of a realization (title, source, parts, amplifiers,
// .include opamp.lib, an .ac sweep from fromHz to toHz and .end).
std::string realizationNetlist(const Realization& r, const std::string& title, double fromHz, double toHz);

// "1.5e-08": the shortest digits that read back to the same double.
std::string shortestNumber(double v);

}  // namespace koru::design
