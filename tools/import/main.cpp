// koru-import: a SPICE-style netlist turned into DATAFILE.DAT and MATRIX.DAT
// for tolscan, loopcheck and dualfn.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "tools/import/import_circuit.h"
#include "tools/import/import_files.h"
#include "tools/import/netlist.h"
#include "common/number_scan.h"

namespace {

const char* const kUsage = R"(Usage: koru-import [options] NETLIST

Reads a SPICE-style netlist and writes DATAFILE.DAT (the network function
H(s) = V(out)/V(in) with the element table) and MATRIX.DAT (the circuit
matrix G + sC) into the data directory, for tolscan, loopcheck and dualfn.

Options:
  --output NODE[,NODE]  the output node, or the output node pair (required)
  --normalize HZ        normalize the frequency to wo = 2 pi HZ: C and L are
                        multiplied by wo, and the programs show frequencies as
                        multiples of HZ (block entries 1 = 1, 2 = HZ); without
                        it frequencies are angular frequencies in rad/s
  --dir DATADIR         the data directory (default: the current directory)
  --sns STEM            also write STEM.SNS and STEM_AC, for the comparison in
                        tolscan's sensitivity graph
  --help                this text

Netlist: line 1 is the title; "*" starts a comment line, ";" a comment to the
end of a line; "+" continues a line; .end ends the netlist.
  Rname n1 n2 value      Cname n1 n2 value      Lname n1 n2 value
  Vname n+ n- [AC 1]     the input source (one; its values do not enter H)
  Oname in+ in- out      ideal operational amplifier (code IDEAL)
Values take the suffixes f p n u m k meg g t (4.7k, 10n, 2.2uF); node names
are words or numbers, 0 and gnd are the reference node.

Nothing is written unless the whole import succeeds. Exit status 0 on success,
1 on any error.
)";

// A number for the summary on the terminal.
std::string show(double value) {
    std::ostringstream out;
    out.precision(10);
    out << value;
    return out.str();
}

int failure(const std::string& message) {
    std::cerr << "koru-import: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    koru::ImportOptions options;
    std::string netlistPath, dataDir = ".", snsStem;
    bool haveOutput = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--output") {
            if (!value(text) || !koru::parseOutputNodes(text, options))
                return failure("--output needs a node name or two separated by a comma (--output out or --output a,b)");
            haveOutput = true;
        } else if (arg == "--normalize") {
            if (!value(text)) return failure("--normalize needs a frequency in hertz");
            const auto hz = koru::parseSpiceValue(text);
            if (!hz || !(*hz > 0) || !std::isfinite(static_cast<float>(*hz)) || static_cast<float>(*hz) == 0.0f)
                return failure("--normalize " + text + ": the frequency must be a positive number of hertz");
            options.normalizeHz = *hz;
        } else if (arg == "--dir") {
            if (!value(dataDir) || dataDir.empty()) return failure("--dir needs a directory");
        } else if (arg == "--sns") {
            if (!value(snsStem) || snsStem.empty()) return failure("--sns needs a file name stem");
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return failure("unknown option " + arg + " (see --help)");
        } else if (netlistPath.empty()) {
            netlistPath = arg;
        } else {
            return failure("one netlist only: " + netlistPath + " and " + arg);
        }
    }
    if (netlistPath.empty()) return failure("no netlist given (see --help)");
    if (!haveOutput) return failure("no output node: give it with --output NODE (see --help)");
    if (!std::filesystem::is_directory(dataDir))
        return failure("the data directory " + dataDir + " does not exist");

    // Temporary files that a killed import left in the data directory.
    koru::removeStaleTemporaries(dataDir);

    std::string text;
    {
        std::string why;
        const std::optional<std::string> bytes = koru::readRegularFile(netlistPath, &why);
        if (!bytes) return failure("cannot read the netlist " + netlistPath + ": " + why);
        text = *bytes;
    }
    options.sourceFile = std::filesystem::path(netlistPath).filename().string();

    try {
        const koru::Netlist netlist = koru::parseNetlist(text, netlistPath);
        const koru::ImportedCircuit circuit = koru::importNetlist(netlist, options);
        const auto files = koru::importedFiles(circuit, dataDir, snsStem);
        std::string error;
        if (!koru::writeFilesTogether(files, &error)) return failure(error);

        const koru::NetworkFunction& nf = circuit.function;
        std::cout << netlistPath << ": " << nf.elements.size() << " elements, " << nf.nodeCount
                  << " nodes, matrix size " << circuit.matrix.matrixSize << "\n";
        std::cout << "nodes:";
        for (size_t k = 1; k < circuit.nodeNames.size(); ++k)
            std::cout << " " << k << "=" << circuit.nodeNames[k];
        std::cout << "\nH(s): numerator degree " << nf.numerator.size() - 1 << ", denominator degree "
                  << nf.denominator.size() - 1
                  << (options.normalizeHz ? ", s normalized to 2 pi " + show(*options.normalizeHz) + " Hz"
                                          : ", s in rad/s")
                  << "\n";
        for (const koru::Root& p : nf.poles)
            std::cout << "  pole " << show(p.re) << (p.im < 0 ? " - j" : " + j") << show(std::fabs(p.im)) << "\n";
        for (const koru::Root& z : nf.zeros)
            std::cout << "  zero " << show(z.re) << (z.im < 0 ? " - j" : " + j") << show(std::fabs(z.im)) << "\n";
        if (circuit.cancelledPoles > 0) {
            std::cout << "  (" << circuit.cancelledPoles
                      << " pole(s) of the circuit cancelled by equal zeros: modes the output does not see)\n";
        }
        std::cout << "wrote";
        for (const auto& f : files) std::cout << " " << f.path.string();
        std::cout << "\n";
    } catch (const koru::FatalError& e) {
        return failure(e.what());
    }
    return 0;
}
