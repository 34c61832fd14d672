// koru-import: a netlist is parsed and imported, or refused with a clear
// NetlistError (a FatalError) naming the file; the files an import gives are
// read back by the suite's own readers.
#include <cstdint>

#include "common/data_items.h"
#include "common/network_function.h"
#include "fuzz/fuzz_support.h"
#include "circuit/circuit_matrix.h"
#include "tools/import/import_circuit.h"
#include "tools/import/import_files.h"
#include "tools/import/netlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace koru;
    if (size == 0) return 0;
    // The first byte picks the output node and the normalization.
    const uint8_t pick = data[0];
    const std::string_view text = fuzz::bytesOf(data + 1, size - 1);
    Netlist netlist;
    try {
        // Includes are looked for in a folder that is not there: a fuzzed
        // netlist reads no file of the machine.
        netlist = parseNetlist(text, "filter.cir", "/nonexistent/koru-fuzz");
    } catch (const FatalError& e) {
        fuzz::checkClearError(e, "filter.cir");
        return 0;
    }
    if (netlist.elements.empty() || netlist.elements.size() > 12) return 0;
    ImportOptions options;
    const NetlistElement& el = netlist.elements[pick % netlist.elements.size()];
    if (el.nodes.empty()) return 0;
    options.outputPlus = el.nodes[(pick / 16) % el.nodes.size()];
    if (pick & 0x08) options.normalizeHz = 1000.0;
    options.sourceFile = "FILTER.CIR";
    ImportedCircuit circuit;
    try {
        circuit = importNetlist(netlist, options);
    } catch (const FatalError& e) {
        fuzz::checkClearError(e, "filter.cir");
        return 0;
    }
    std::vector<OutputFile> files;
    try {
        files = importedFiles(circuit, "data", "");
    } catch (const DataFileError& e) {
        fuzz::finding(std::string("an imported circuit cannot be written: ") + e.what());
    }
    for (const OutputFile& f : files) {
        try {
            if (f.path.filename() == "DATAFILE.DAT") {
                (void)readNetworkFunction(f.bytes, "DATAFILE.DAT");
            } else {
                CircuitMatrix m;
                readCircuitMatrix(f.bytes, "MATRIX.DAT", m);
            }
        } catch (const DataFileError& e) {
            fuzz::finding(std::string("an imported file does not read back: ") + e.what());
        }
    }
    return 0;
}
