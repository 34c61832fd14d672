// koru-import: a SPICE-style netlist turned into DATAFILE.DAT and MATRIX.DAT
// for tolscan, loopcheck and dualfn.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "common/number_scan.h"
#include "platform/atomic_file.h"
#include "platform/command_line.h"
#include "platform/file_read.h"
#include "tools/import/import_circuit.h"
#include "tools/import/import_files.h"
#include "tools/import/netlist.h"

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
  --help, --version

Netlist: line 1 is the title; "*" starts a comment line, ";" a comment to the
end of a line; "+" continues a line; .end ends the netlist.
  Rname n1 n2 value      Cname n1 n2 value      Lname n1 n2 value
  Vname n+ n- [AC 1]     the input source (one; its values do not enter H)
  Oname in+ in- out      ideal operational amplifier (code IDEAL)
Values take the suffixes f p n u m k meg g t (4.7k, 10n, 2.2uF); node names
are words or numbers, 0 and gnd are the reference node.

Options take their value as "--output out" or "--output=out".
Nothing is written unless the whole import succeeds. Exit status 0 on success,
1 when the netlist cannot be read or imported or a file cannot be written,
2 for a wrong command line (one line on standard error).
)";

// A number for the summary on the terminal.
std::string show(double value) {
    std::ostringstream out;
    out.precision(10);
    out << value;
    return out.str();
}

const char* const kSynopsis = "koru-import --output NODE[,NODE] [--normalize HZ] [--dir DATADIR] [--sns STEM] NETLIST";

constexpr koru::OptionSpec kOptions[] = {
    {"output", true}, {"normalize", true}, {"dir", true}, {"sns", true},
};

int importMain(int argc, char** argv) {
    using koru::FatalError;
    using koru::UsageError;
    koru::ImportOptions options;
    std::string netlistPath, dataDir = ".", snsStem;
    bool haveOutput = false;
    const koru::CommandLine line = koru::parseCommandLine(argc, argv, kOptions);
    if (line.help) {
        std::cout << kUsage;
        return 0;
    }
    if (line.version) {
        std::cout << koru::versionLine("koru-import") << "\n";
        return 0;
    }
    for (const koru::ParsedOption& o : line.options) {
        const std::string& text = o.value;
        if (o.name == "output") {
            if (!koru::parseOutputNodes(text, options))
                throw UsageError("--output needs a node name or two separated by a comma (--output out or --output a,b)");
            haveOutput = true;
        } else if (o.name == "normalize") {
            const auto hz = koru::parseSpiceValue(text);
            if (!hz || !(*hz > 0) || !std::isfinite(static_cast<float>(*hz)) || static_cast<float>(*hz) == 0.0f)
                throw UsageError("--normalize " + text + ": the frequency must be a positive number of hertz");
            options.normalizeHz = *hz;
        } else if (o.name == "dir") {
            dataDir = text;
            if (dataDir.empty()) throw UsageError("--dir needs a directory");
        } else if (o.name == "sns") {
            snsStem = text;
            if (snsStem.empty()) throw UsageError("--sns needs a file name stem");
        }
    }
    if (line.operands.size() > 1)
        throw UsageError("one netlist only: " + line.operands[0] + " and " + line.operands[1]);
    if (line.operands.empty()) throw UsageError("no netlist given");
    netlistPath = line.operands[0];
    if (!haveOutput) throw UsageError("no output node: give it with --output NODE");
    if (!std::filesystem::is_directory(dataDir))
        throw FatalError("the data directory " + dataDir + " does not exist");

    // Temporary files that a killed import left in the data directory.
    koru::removeStaleTemporaries(dataDir);

    std::string text;
    {
        std::string why;
        const std::optional<std::string> bytes = koru::readRegularFile(netlistPath, &why);
        if (!bytes) throw koru::FatalError("cannot read the netlist " + netlistPath + ": " + why);
        text = *bytes;
    }
    options.sourceFile = std::filesystem::path(netlistPath).filename().string();

    {
        const koru::Netlist netlist = koru::parseNetlist(text, netlistPath);
        const koru::ImportedCircuit circuit = koru::importNetlist(netlist, options);
        const auto files = koru::importedFiles(circuit, dataDir, snsStem);
        std::string error;
        if (!koru::writeFilesTogether(files, &error)) throw koru::FatalError(error);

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
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return koru::runTool("koru-import", kSynopsis, [&] { return importMain(argc, argv); });
}
