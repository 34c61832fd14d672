/*
 * Turns a flattened netlist into text that ngspice can run and works out the frequency range for
 * it. normalizedSweep comes first, as its result supplies the .ac line of spiceCopy. The copy is
 * one pass over the elements in netlist order, the stamp rule of each choosing the form of its
 * line, followed by the sweep and print commands.
 */
#include "tools/import/spice_copy.h"

#include <cctype>
#include <numbers>
#include <sstream>

#include "platform/text_case.h"

namespace koru {
namespace {

// Seventeen significant digits bring a double back unchanged when read again: 0.1 is written as
// 0.10000000000000001.
std::string number(double v) {
    std::ostringstream out;
    out.precision(17);
    out << v;
    return out.str();
}

}  // namespace

SpiceSweep normalizedSweep(const ImportOptions& options) {
    // Without a normalizing frequency the unit is 1 rad/s, about 0.159 Hz, so the sweep runs from
    // about 0.00159 to 15.9 Hz. With 1000 Hz it runs from 10 Hz to 100 kHz.
    const double unitHz = options.normalizeHz ? double(static_cast<float>(*options.normalizeHz))
                                              : 1 / (2 * std::numbers::pi);
    return {0.01 * unitHz, 100 * unitHz, 20};
}

std::string spiceCopy(const Netlist& net, const ImportedCircuit& circuit, const ImportOptions& options,
                      const SpiceSweep& sweep) {
    std::ostringstream out;
    out << net.title << "\n"
        << "* ngspice copy of " << net.fileLabel << " as koru-import read it: subcircuits\n"
        << "* expanded, parameters evaluated, the input at AC 1, ideal amplifiers as\n"
        << "* voltage amplifiers of gain " << number(kIdealAmplifierGain) << ". Run: ngspice -b <this file>\n";
    for (size_t k = 0; k < net.elements.size(); ++k) {
        const NetlistElement& e = net.elements[k];
        const auto& n = e.nodes;
        switch (e.kind->stamp) {
            case StampRule::voltageSource:
            case StampRule::currentSource:
                out << e.name << " " << n[0] << " " << n[1] << " DC 0"
                    << (static_cast<int>(k) == circuit.inputElement ? " AC 1" : "") << "\n";
                break;
            case StampRule::vcvs:
            case StampRule::vccs:
                out << e.name << " " << n[0] << " " << n[1] << " " << n[2] << " " << n[3] << " "
                    << number(e.value) << "\n";
                break;
            case StampRule::cccs:
            case StampRule::ccvs:
                out << e.name << " " << n[0] << " " << n[1] << " " << e.code << " " << number(e.value) << "\n";
                break;
            case StampRule::coupling:
                out << e.name << " " << e.code << " " << number(e.value) << "\n";
                break;
            case StampRule::nullor:
                // An O element lists in+, in-, out, while an E line wants the output pair first.
                // O.X1 becomes EO.X1, since the first letter tells ngspice the element type.
                out << "E" << e.name << " " << n[2] << " 0 " << n[0] << " " << n[1] << " "
                    << number(kIdealAmplifierGain) << "\n";
                break;
            default:
                out << e.name << " " << n[0] << " " << n[1] << " " << number(e.value) << "\n";
        }
    }
    const std::string plus = lowerCase(options.outputPlus);
    const std::string minus = lowerCase(options.outputMinus);
    // Node names in the netlist are lower case, so the outputs are lowered before use. A reference
    // minus node leaves vm(out); another gives vm(a,b), the difference.
    const std::string probe = minus == kReferenceNode || minus == "gnd" ? plus : plus + "," + minus;
    out << ".ac dec " << sweep.perDecade << " " << number(sweep.fromHz) << " " << number(sweep.toHz) << "\n"
        << ".print ac vm(" << probe << ") vp(" << probe << ")\n"
        << ".end\n";
    return out.str();
}

}  // namespace koru
