// A netlist turned into the network function file and the circuit matrix
// that tolscan, loopcheck and dualfn read.
//
// Element table: the netlist's elements in its order, names in upper case
// (the first character is the kind), values in single precision (with
// normalization: C and L multiplied by wo = 2 pi f0, so that the matrix is
// that of the circuit in s/wo; R unchanged), V with value 1, O with value 0
// and code "IDEAL", and the nodes numbered 1, 2, ... in order of first
// appearance (elements in order, nodes A ... D within each), which is
// tolscan's own numbering, so its renumbered table is the table as written.
//
// Block: entry 1 = 1 and entry 2 = f0 with normalization (0 and 1 without,
// the frequencies then being angular frequencies in rad/s), entry 3 = 1,
// entries 4 and 5 the output node pair, entry 6 the larger of the degrees,
// entries 8 and 9 the degrees of N and D; every other entry 0.
//
// Network function: H(s) = (V(out+) - V(out-)) / V(input source), from the
// matrix in double precision (the netlist's values, normalized) by
// computeTransferPolynomials: poles and zeros from the pencil, polished on
// the matrix, a mode the output does not see cancelled; then compared with
// the matrix solved directly at frequencies across its range
// (compareWithMatrix), and refused when its factored form differs by more
// than kAgreementTolerance. (Its coefficient form may differ more at a high
// degree: the program says so.) MATRIX.DAT holds the matrix rounded to
// single precision as its format says; the element table the values
// rounded the same way.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/network_function.h"
#include "circuit/circuit_matrix.h"
#include "circuit/mna_stamp.h"
#include "circuit/node_index.h"
#include "tools/import/matrix_agreement.h"
#include "tools/import/netlist.h"

namespace koru {

// The largest dense matrix of the circuit's unknowns the import makes
// (complex, double precision): 4096 unknowns.
inline constexpr size_t kMaximumDenseMatrixBytes = size_t(256) << 20;
inline constexpr size_t kMaximumDenseUnknowns = 4096;
static_assert(kMaximumDenseUnknowns * kMaximumDenseUnknowns * 16 == kMaximumDenseMatrixBytes);

struct ImportOptions {
    std::string outputPlus;             // netlist node names
    std::string outputMinus = kReferenceNode;
    std::optional<double> normalizeHz;  // f0 in hertz
    std::string sourceFile;             // stored as the file name item
    // False: the circuit alone in double (`system`), for analyses that
    // solve it: N/D not computed (numerator and denominator left empty),
    // nor the single-precision `matrix` of MATRIX.DAT (left empty).
    bool withFunction = true;
};

struct ImportedCircuit {
    NetworkFunction function;
    CircuitMatrix matrix;
    NodeIndexTable table;
    // The same matrix from the element values in double precision (before
    // their rounding to single), for analyses in double.
    MnaSystem system;
    std::vector<double> values;  // the element values of `system` (table order)
    int inputElement = -1;  // the input source, index in the element table
    // nodeNames[k] = the netlist name of file node k (nodeNames[0] = "0").
    std::vector<std::string> nodeNames;
    double frequencyScale = 1;  // radius of the interpolation circle
    double residue = 0;         // relative rounding residue of the method
    int cancelledPoles = 0;     // poles cancelled by equal zeros
    MatrixAgreement agreement;  // N/D against the matrix solved directly
};

// Imports a parsed netlist. Throws NetlistError, naming the line where there
// is one, for: no input source or a second one, an element whose nodes make
// it meaningless (a source or amplifier input pair on one node, an amplifier
// output on the reference node), a node with no path to the reference node
// (floating), an output node that is not in the netlist, a value that single
// precision cannot hold (after normalization), a resistor of 0 ohm, a matrix
// singular at every frequency (naming the unknowns it leaves undetermined),
// an output that does not depend on the input, a pencil singular at every
// frequency, a gain that no point of its circle gives, coefficients beyond
// double precision (their largest and their span, and the band of
// --normalize frequencies that would hold them, or that none does:
// coefficient_range.h), and a function that disagrees with its matrix.
ImportedCircuit importNetlist(const Netlist& netlist, const ImportOptions& options);

// The whole import in memory, no file written: reads the netlist file at
// `path` with its includes (readNetlistFile) and imports it. `netlist`,
// when given, receives the flattened netlist. options.sourceFile, when
// empty, becomes the file's name. Throws NetlistError.
ImportedCircuit importNetlistFile(const std::filesystem::path& path, ImportOptions options,
                                  Netlist* netlist = nullptr);

// Parses an --output argument "NODE" or "NODE,NODE" into the options.
// Returns false when it is empty or has more than two names.
bool parseOutputNodes(const std::string& text, ImportOptions& options);

}  // namespace koru
