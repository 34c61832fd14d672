// The imported circuit written back as a netlist that ngspice runs as it
// stands, for a cross-check of the import in one command:
//
//   ngspice -b COPY.cir
//
// prints |H| (vm) and its phase in radians (vp) over the normalized
// frequencies 0.01 ... 100 (f0/100 ... 100 f0 in hertz with --normalize
// f0, else 0.01 ... 100 rad/s), 20 points a decade.
//
// The copy is the flattened circuit with the values as the netlist gives
// them (subcircuits expanded, parameters evaluated, 17 digits): the input
// source with AC 1, every other source 0, and this suite's ideal amplifier
// O (and OPAMP_IDEAL) as a voltage amplifier of gain 1E9 from its output
// to the reference, which ngspice can simulate.
#pragma once

#include <string>

#include "tools/import/import_circuit.h"
#include "tools/import/netlist.h"

namespace koru {

struct SpiceSweep {
    double fromHz = 0;
    double toHz = 0;
    int perDecade = 20;
};

// The normalized range 0.01 ... 100 in hertz.
SpiceSweep normalizedSweep(const ImportOptions& options);

// The copy of `net` as imported into `circuit` with `options`.
std::string spiceCopy(const Netlist& net, const ImportedCircuit& circuit, const ImportOptions& options,
                      const SpiceSweep& sweep);

// The gain that stands for an ideal amplifier in the copy.
inline constexpr double kIdealAmplifierGain = 1e9;

}  // namespace koru
