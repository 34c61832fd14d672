/*
 * Turns a parsed netlist into a network function and the matrix system it came from. The Importer
 * picks the input source, checks the elements, numbers the nodes and makes the element table, then
 * stamps the system in double precision. That system is tested for singularity and for a zero
 * response before N/D is computed from it, and N/D is accepted only if it agrees with the matrix.
 * Each step relies on members filled by the ones before it, so their order matters. A circuit that
 * cannot be taken ends in a message that names its place in the netlist where there is one.
 */
#include "tools/import/import_circuit.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <numeric>
#include <sstream>

#include "circuit/derivative_stamp.h"
#include "platform/text_case.h"
#include "polynomial/common_factors.h"
#include "circuit/mna_stamp.h"
#include "polynomial/companion_roots.h"
#include "tools/import/coefficient_range.h"
#include "tools/import/transfer_polynomials.h"

namespace koru {
namespace {

// Brings a node name given by the user to the form the lookup in numbers_ expects: "Out" becomes
// "out", and "GND" becomes the reference node.
std::string canonical(std::string name) {
    name = lowerCase(name);
    if (name == "gnd") return kReferenceNode;
    return name;
}

std::string trim(const std::string& s) {
    // The casts to unsigned char are required, because isspace is undefined for negative char
    // values. Text of blanks alone gives an empty string, which parseOutputNodes refuses.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// A value as a netlist writes it: "1e+40", "4700".
std::string written(double v) {
    std::ostringstream out;
    out.precision(10);
    out << v;
    return out.str();
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Names joined as "a, b and c".
std::string listing(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        // The last separator is "and", so two items give "a and b" and a single item stands alone.
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

// Groups of nodes joined by elements, kept as a forest: each entry points towards the root of its
// group, and a root points to itself. Two nodes are connected when find() gives the same root for
// both.
struct DisjointSets {
    std::vector<int> parent;
    explicit DisjointSets(int n) : parent(static_cast<size_t>(n)) {
        std::iota(parent.begin(), parent.end(), 0);
    }
    int find(int x) {
        while (parent[static_cast<size_t>(x)] != x) {
            // Points x at its grandparent on the way up, which shortens the path for later calls
            // without changing any group.
            parent[static_cast<size_t>(x)] = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
            x = parent[static_cast<size_t>(x)];
        }
        return x;
    }
    // Hangs one root below the other. Joining two nodes of the same group sets the root's parent
    // to itself and so changes nothing.
    void join(int a, int b) { parent[static_cast<size_t>(find(a))] = find(b); }
};

// The name in the element table: the netlist name, with the table's kind
// letter in front where the netlist letter means another kind there (a
// SPICE E1 is the table's S, written SE1).
std::string writtenName(const NetlistElement& e) {
    // The letters are compared exactly, case included. An empty name is returned before its first
    // character is read.
    if (e.name.empty() || e.name[0] == e.kind->letter) return e.name;
    return std::string(1, e.kind->letter) + e.name;
}

// Does one import and keeps the state its steps share. The netlist and the options are held by
// reference and must outlive the object.
class Importer {
public:
    Importer(const Netlist& net, const ImportOptions& options) : net_(net), options_(options) {}

    // The network function is found from dense complex matrices of the
    // circuit's unknowns: a circuit whose matrix cannot be held is refused
    // before the first one is made.
    void refuseDenseBeyondMemory(size_t unknowns) const {
        // Computed in double, so that the square cannot overflow an integer. At 16 bytes an entry,
        // 1000 unknowns take 16 MB.
        const double bytes = double(unknowns) * double(unknowns) * sizeof(std::complex<double>);
        if (bytes > kMaximumDenseMatrixBytes) {
            std::ostringstream size;
            size.precision(2);
            size << (bytes >= 1e9 ? bytes / 1e9 : bytes / 1e6) << (bytes >= 1e9 ? " GB" : " MB");
            fail(net_.lastLine, std::to_string(unknowns) + " unknowns: a dense matrix of " + size.str() +
                                    ", more than the " + std::to_string(kMaximumDenseMatrixBytes >> 20) +
                                    " MB the importer may take (" + std::to_string(kMaximumDenseUnknowns) +
                                    " unknowns at most)");
        }
    }

    // The input is chosen first because checkElements and elementRecords compare each element with
    // it. Nodes are numbered before the floating check, the output lookup and the element table,
    // which all look names up in numbers_.
    ImportedCircuit run() {
        chooseInput();
        checkElements();
        numberNodes();
        checkFloating();
        const auto [plus, minus] = outputNodes();

        ImportedCircuit out;
        NetworkFunction& nf = out.function;
        nf.elements = elementRecords();
        nf.elementCount = static_cast<int16_t>(nf.elements.size());
        // names_ holds the reference node at index 0, which is not counted. The limit in
        // numberNodes keeps the result within int16_t.
        nf.nodeCount = static_cast<int16_t>(names_.size() - 1);
        nf.title = net_.title;
        nf.sourceFile = options_.sourceFile;
        if (options_.normalizeHz) {
            nf.params[BlockEntry::FrequencyMode] = 1;
            // The frequency is stored in single precision. elementRecords scales with the same
            // rounded number, so the element values and the stored frequency belong together.
            nf.params[BlockEntry::NormalizingFrequency] = static_cast<float>(*options_.normalizeHz);
        } else {
            nf.params[BlockEntry::FrequencyMode] = 0;
            nf.params[BlockEntry::NormalizingFrequency] = 1;
        }
        nf.params[BlockEntry::SensitivityFactor] = 1;
        nf.params[BlockEntry::OutputNodePlus] = static_cast<float>(plus);
        nf.params[BlockEntry::OutputNodeMinus] = static_cast<float>(minus);
        out.nodeNames = names_;

        buildNodeIndex(nf, out.table);
        // Both size limits are checked before the first matrix is stamped: the index range of the
        // matrix file here, the memory of a dense matrix just below.
        if (mnaSize(nf, out.table) > 32767) {
            fail(net_.lastLine, "the circuit has " + std::to_string(mnaSize(nf, out.table)) +
                                    " unknowns; the matrix file holds at most 32767");
        }
        refuseDenseBeyondMemory(mnaSize(nf, out.table));
        // Stamped from values_ in double; the records in nf hold the same values rounded to single
        // precision.
        out.system = stampMnaSystem(nf, out.table, values_);
        out.values = values_;
        // MATRIX.DAT's single-precision matrix goes with the function file.
        if (options_.withFunction) out.matrix = stampCircuitMatrix(nf, out.table);
        out.inputElement = input_;
        const int indexPlus = out.table.outputIndexPlus;
        const int indexMinus = out.table.outputIndexMinus;

        // The circuit is taken as singular (or its output as zero) only when
        // that holds at three radii decades apart, so that a poor estimate
        // of the circuit's frequencies cannot condemn a sound circuit.
        const double rho = initialFrequencyScale(out.system);
        const double radii[] = {rho, rho * 1e-3, rho * 1e3};
        std::vector<double> nullVector;
        // The null vector is asked for at the first radius only, where singular() takes the names
        // of the undetermined unknowns from. The other two radii are tried only if the first looks
        // singular.
        if (isSingularEverywhere(out.system, radii[0], &nullVector) &&
            isSingularEverywhere(out.system, radii[1]) && isSingularEverywhere(out.system, radii[2])) {
            singular(nf, out.table, nullVector);
        }
        if (isZeroResponse(out.system, indexPlus, indexMinus, radii[0]) &&
            isZeroResponse(out.system, indexPlus, indexMinus, radii[1]) &&
            isZeroResponse(out.system, indexPlus, indexMinus, radii[2])) {
            failNetlist(net_.fileLabel, 0,
                        "the output " + outputName() +
                            " does not depend on the input source: no path carries the signal there");
        }

        // A caller that wants no function still gets the system, the values and the node names;
        // the polynomials, the roots and the degree entries are not filled.
        if (!options_.withFunction) return out;
        // N/D from the pencil of the matrix in double; written only when it
        // is the function of that matrix.
        const TransferPolynomials tp = computeTransferPolynomials(out.system, indexPlus, indexMinus);
        if (!tp.finite) refuseFunction(tp);
        out.frequencyScale = tp.frequencyScale;
        out.residue = tp.residue;
        nf.numerator = tp.numerator;
        nf.denominator = tp.denominator;
        nf.poles = tp.poles;
        nf.zeros = tp.zeros;
        out.cancelledPoles = tp.cancelledPoles;
        // The polynomials and roots are compared with solutions of the same matrix they were
        // derived from, so errors of the root finding show up here.
        const MatrixAgreement agreement = compareWithMatrix(nf.numerator, nf.denominator, nf.zeros, nf.poles, out.system,
                                                            indexPlus, indexMinus, rho, diagonalFrequencyRange(out.system));
        out.agreement = agreement;
        // Written as a negated <= so that a NaN is refused too: every comparison with NaN is
        // false, and a plain > would let it pass.
        if (!(agreement.worst <= kAgreementTolerance)) {
            failNetlist(net_.fileLabel, 0,
                        "the network function found for the circuit (degree " +
                            std::to_string(nf.denominator.size() - 1) + ") differs from the solution of its matrix by " +
                            written(agreement.worst) + " (relative) at " +
                            (options_.normalizeHz ? "the normalized frequency " : "w = ") + written(agreement.frequency) +
                            (options_.normalizeHz ? "" : " rad/s") + ", beyond the tolerance " +
                            written(kAgreementTolerance) +
                            ": its element values are too far apart for double precision; try --normalize near "
                            "the circuit's own frequency");
        }
        // A polynomial has one coefficient more than its degree: three coefficients give degree 2.
        // The function's degree is the larger of the two.
        const int n = static_cast<int>(nf.numerator.size()) - 1;
        const int m = static_cast<int>(nf.denominator.size()) - 1;
        nf.params[BlockEntry::FunctionDegree] = static_cast<float>(std::max(n, m));
        nf.params[BlockEntry::NumeratorDegree] = static_cast<float>(n);
        nf.params[BlockEntry::DenominatorDegree] = static_cast<float>(m);
        return out;
    }

private:
    // The refusal of a function that cannot be written, saying which
    // quantity failed.
    [[noreturn]] void refuseFunction(const TransferPolynomials& tp) const {
        using Failure = TransferPolynomials::Failure;
        // The first two failures leave no coefficients to speak about. What remains is treated as
        // a matter of coefficient range.
        if (tp.failure == Failure::singularPencil)
            failNetlist(net_.fileLabel, 0,
                        "the determinant of the circuit's matrix G + sC is 0 at every frequency after its "
                        "infinite eigenvalues are taken out (the pencil is singular), so it has no poles");
        if (tp.failure == Failure::noGain)
            failNetlist(net_.fileLabel, 0,
                        "the gain of the network function cannot be taken: the matrix could not be solved at any "
                        "point of the circle |s| = " + written(tp.frequencyScale) + " where it is measured");
        // The coefficients: their range, and the units that would hold them.
        const CoefficientRange range = coefficientRange(tp.zeros, tp.poles, tp.log10Gain);
        const size_t degree = std::max(tp.zeros.size(), tp.poles.size());
        // Rounds down to a whole decade: 310.7 gives "1E+310" and -3.2 gives "1E-4".
        auto power = [](double log10) {
            std::ostringstream text;
            text << "1E" << (log10 >= 0 ? "+" : "") << static_cast<long long>(std::floor(log10));
            return text.str();
        };
        std::string what = "the coefficients of the network function of degree " + std::to_string(degree) +
                           " reach " + power(range.largest) + " (of s^" + std::to_string(range.largestPower) + " in " +
                           (range.largestInNumerator ? "N" : "D") + ") and span " +
                           std::to_string(static_cast<long long>(std::ceil(range.largest - range.smallest))) +
                           " decades, beyond double precision (1E+307) in this frequency unit";
        if (range.fits) {
            // s in the unit s / 10^t: with --normalize F the unit is 2 pi F.
            const double unitHz = options_.normalizeHz ? double(static_cast<float>(*options_.normalizeHz))
                                                       : 1 / (2 * std::numbers::pi);
            // The limits are powers of ten relative to the present unit. Without --normalize that
            // unit is 1 rad/s, or 0.159155 Hz, so a lowest of 3 gives 159.155 Hz. The suggestion
            // lies midway in decades: limits of 3 and 5 give 10^4 units, about 1592 Hz.
            const double low = unitHz * std::pow(10.0, range.lowest), high = unitHz * std::pow(10.0, range.highest);
            const double middle = unitHz * std::pow(10.0, (range.lowest + range.highest) / 2);
            what += "; they fit with --normalize between " + written(low) + " and " + written(high) + " Hz (try " +
                    written(middle) + ")";
        } else {
            what += "; no frequency unit (--normalize) brings them all within double precision: the function "
                    "cannot be written as coefficients (its " + std::to_string(tp.poles.size()) +
                    " poles and its zeros are found; koru-analyze takes the netlist itself for response, "
                    "sensitivity and tolerance)";
        }
        failNetlist(net_.fileLabel, 0, what);
    }

    [[noreturn]] void fail(int line, const std::string& what) const {
        failNetlist(net_.fileLabel, line, what);
    }
    [[noreturn]] void fail(const std::string& file, int line, const std::string& what) const {
        failNetlist(file, line, what);
    }
    // A message about element `e`, at its file and line (and instance).
    [[noreturn]] void fail(const NetlistElement& e, int line, const std::string& what) const {
        failNetlist(e.file, line, what + (e.instance.empty() ? "" : " (in " + e.instance + ")"));
    }

    // The input: the one V or I with an AC value (not 0), or the only
    // independent source of the netlist. Any other V is a 0 V current
    // sense, any other I is open.
    void chooseInput() {
        // The first source is remembered for two uses: as the input when it is the only one, and
        // as the place of the message when no source qualifies.
        const NetlistElement* first = nullptr;
        int sources = 0;
        for (size_t k = 0; k < net_.elements.size(); ++k) {
            const NetlistElement& e = net_.elements[k];
            if (!e.kind->has(ElementTrait::isSource)) continue;
            if (!first) first = &e;
            ++sources;
            // An AC value of 0 counts as none, so such a source does not compete for the input.
            if (!e.hasAc || e.acMagnitude == 0) continue;
            if (input_ >= 0) {
                const NetlistElement& other = net_.elements[static_cast<size_t>(input_)];
                fail(e, e.line, "a second source " + e.name + " with an AC value: the importer takes one input source (" +
                                    other.name + ", " + placeOf(other, other.line) + ")");
            }
            input_ = static_cast<int>(k);
        }
        // A lone source is the input even without an AC value. The pointer points into
        // net_.elements, so the subtraction gives its index.
        if (input_ < 0 && sources == 1) input_ = static_cast<int>(first - net_.elements.data());
        if (sources == 0) {
            fail(net_.lastLine,
                 "the netlist ends without an input source: add V<name> <input node> 0 AC 1");
        }
        // Reached with input_ unset only when there are at least two sources, so first is not null
        // here.
        if (input_ < 0) {
            fail(first->file, first->line,
                 "no source has an AC value, so none is the input: write AC 1 on the input (" + first->name +
                     " and " + std::to_string(sources - 1) + " more sources)");
        }
    }

    // Refuses single elements that make the circuit unsolvable or meaningless, with a plainer
    // message than the later singular matrix would give. The loop variable has to stay a
    // reference: its address gives the element's index, which is compared with input_.
    void checkElements() {
        for (const NetlistElement& e : net_.elements) {
            if (e.kind->has(ElementTrait::setsBranchVoltage) && e.nodes[0] == e.nodes[1]) {
                fail(e, e.line, "both nodes of the source " + e.name + " are " + inQuotes(e.nodes[0]));
            }
            // A voltage source with one node twice has failed above, so this
            // is the input current source.
            if (e.kind->has(ElementTrait::isSource) && e.nodes[0] == e.nodes[1] &&
                &e - net_.elements.data() == input_) {
                fail(e, e.line, "both nodes of the input source " + e.name + " are " + inQuotes(e.nodes[0]));
            }
            if (e.kind->has(ElementTrait::isNullor)) {
                // An amplifier's nodes 0 and 1 are its inputs and node 2 is its output.
                if (e.nodes[0] == e.nodes[1]) {
                    fail(e, e.line, "both inputs of the amplifier " + e.name + " are " + inQuotes(e.nodes[0]) +
                                     ": its output would not be determined");
                }
                if (e.nodes[2] == kReferenceNode) {
                    fail(e, e.nodeLines[2], "the output of the amplifier " + e.name +
                                             " is the reference node: it would drive nothing");
                }
            }
            if (e.kind->stamp == StampRule::resistor && e.value == 0) {
                fail(e, e.valueLine, "the resistor " + e.name + " has the value 0: write a small value or join its nodes");
            }
        }
    }

    // Numbers the nodes in the order they first appear, starting at 1, with 0 kept for the
    // reference node. names_ and numbers_ are inverse to each other, and the first appearance is
    // kept for later messages.
    void numberNodes() {
        names_.assign(1, kReferenceNode);
        for (const NetlistElement& e : net_.elements) {
            for (size_t k = 0; k < e.nodes.size(); ++k) {
                const std::string& name = e.nodes[k];
                if (name == kReferenceNode || numbers_.count(name)) continue;
                // Checked before the node is added: with 32767 names the next node gets number
                // 32767, the largest that int16_t holds, and the one after that is refused.
                if (names_.size() > 32767) fail(e.nodeLines[k], "more than 32767 nodes");
                numbers_[name] = static_cast<int>(names_.size());
                firstLine_[name] = e.nodeLines[k];
                firstElement_[name] = &e;
                names_.push_back(name);
            }
        }
        // The loop skips the reference node, so its entry is made here; later lookups with at()
        // would throw without it.
        numbers_[kReferenceNode] = 0;
    }

    // Every node must reach the reference node through elements: R, C, L,
    // the sources and the outputs of controlled sources join their two
    // nodes, an amplifier joins its output to the reference (it drives it);
    // the inputs of amplifiers and controlled sources take no current, and a
    // coupling joins nothing of its own.
    void checkFloating() {
        DisjointSets sets(static_cast<int>(names_.size()));
        for (const NetlistElement& e : net_.elements) {
            // Only an amplifier's output counts as connected. A node that is wired to nothing but
            // amplifier inputs therefore stays in a group of its own and is reported.
            if (e.kind->has(ElementTrait::isNullor)) sets.join(numbers_.at(e.nodes[2]), 0);
            else if (!e.kind->has(ElementTrait::joinsNoNodes)) sets.join(numbers_.at(e.nodes[0]), numbers_.at(e.nodes[1]));
        }
        const int ground = sets.find(0);
        for (size_t k = 1; k < names_.size(); ++k) {
            const int root = sets.find(static_cast<int>(k));
            if (root == ground) continue;
            std::vector<std::string> group;
            // Collects every node of the same floating group. This scan runs once at most, because
            // fail() does not return.
            for (size_t j = 1; j < names_.size(); ++j)
                if (sets.find(static_cast<int>(j)) == root) group.push_back(inQuotes(names_[j]));
            std::string what = "node " + inQuotes(names_[k]) +
                               " is floating: no element connects it to the reference node 0";
            // The group contains the node itself, so the others are mentioned only when it has
            // more than one member.
            if (group.size() > 1) what += " (nor any of " + listing(group) + ")";
            what += "; an amplifier or controlled-source input takes no current";
            const NetlistElement& where = *firstElement_.at(names_[k]);
            fail(where, firstLine_.at(names_[k]), what);
        }
    }

    // Names the output as the user typed it; the minus node is left out when it is the reference
    // node.
    std::string outputName() const {
        std::string s = inQuotes(options_.outputPlus);
        if (canonical(options_.outputMinus) != kReferenceNode) s += " - " + inQuotes(options_.outputMinus);
        return s;
    }

    // Returns two different file node numbers. An output that is empty, unknown or the same node
    // twice ends in a message.
    std::pair<int, int> outputNodes() {
        const std::string plus = canonical(options_.outputPlus);
        const std::string minus = canonical(options_.outputMinus);
        if (plus.empty()) fail(0, "no output node: give it with --output NODE");
        auto number = [&](const std::string& name) {
            auto it = numbers_.find(name);
            // The reference node is a valid name here, since numbers_ holds it, but the list of
            // known nodes starts after it.
            if (it == numbers_.end()) {
                std::vector<std::string> known;
                for (size_t k = 1; k < names_.size(); ++k) known.push_back(names_[k]);
                fail(net_.lastLine, "the netlist ends without the output node " + inQuotes(name) +
                                        " given by --output; its nodes are " + listing(known));
            }
            return it->second;
        };
        const int p = number(plus);
        const int m = number(minus);
        // Numbers are compared, not texts, so two spellings of one node are caught as well.
        if (p == m) fail(0, "the two output nodes are the same node " + inQuotes(plus));
        return {p, m};
    }

    // The element table, and in `values_` the same values in double.
    std::vector<ElementRecord> elementRecords() {
        std::vector<ElementRecord> records;
        double w0 = 1;
        // Rounded to float first, as the frequency stored in the function's parameters is. Without
        // normalization the factor stays 1.
        if (options_.normalizeHz) w0 = 2 * std::numbers::pi * double(static_cast<float>(*options_.normalizeHz));
        values_.clear();
        for (const NetlistElement& e : net_.elements) {
            ElementRecord r;
            r.name = writtenName(e);
            double v = e.value;
            // Dividing s by w0 multiplies these values by w0: at 1000 Hz a value of 1e-9 becomes
            // 6.283e-6.
            if (e.kind->has(ElementTrait::scalesWithFrequency)) v *= w0;
            // The input drives with 1 (H is the response per unit input); any
            // other source is 0 V or 0 A in the frequency domain.
            if (e.kind->has(ElementTrait::isSource))
                v = &e - net_.elements.data() == input_ ? 1 : 0;
            values_.push_back(v);
            const float single = static_cast<float>(v);
            // Catches both ends of single precision: 1e40 becomes infinite, and 1e-40 falls below
            // FLT_MIN, where digits are lost. A value of exactly 0 is allowed, which sources other
            // than the input need.
            if (!std::isfinite(single) || (v != 0 && std::fabs(single) < FLT_MIN)) {
                std::string what = "the value " + written(e.value) + " of " + e.name;
                // The normalized value is shown beside the written one when scaling changed it,
                // since that may be what left the range.
                if (w0 != 1 && v != e.value) what += " (" + written(v) + " normalized)";
                fail(e, e.valueLine, what + " is outside the range of single precision");
            }
            r.value = single;
            for (size_t k = 0; k < e.nodes.size() && k < 4; ++k)
                r.nodes[k] = static_cast<int16_t>(numbers_.at(e.nodes[k]));
            r.code = e.code;
            records.push_back(std::move(r));
        }
        return records;
    }

    // Turns the null vector into names: an unknown with a large entry can change without
    // disturbing the equations, so it is not determined. The vector must not be empty, because its
    // largest entry is read at once.
    [[noreturn]] void singular(const NetworkFunction& nf, const NodeIndexTable& table,
                               const std::vector<double>& nullVector) const {
        const double largest = *std::max_element(nullVector.begin(), nullVector.end());
        std::vector<std::string> unknowns;
        int line = 0;
        // Keeps the smallest positive line seen: 12 followed by 7 gives 7. Zero stands for no line
        // yet.
        auto note = [&](int l) {
            if (line == 0 || (l > 0 && l < line)) line = l;
        };
        const int nodes = table.nodeCount();
        for (size_t i = 0; i < nullVector.size(); ++i) {
            // Entries below a tenth of the largest are taken as numerical noise or minor parts:
            // with a largest of 0.8, those under 0.08 are not named.
            if (nullVector[i] < 0.1 * largest) continue;
            // The unknowns are counted from 1, node voltages first and then the branch currents,
            // so an index above the node count belongs to an element.
            const int index = static_cast<int>(i) + 1;
            if (index <= nodes) {
                const std::string& name = names_[static_cast<size_t>(index)];
                unknowns.push_back("the voltage of node " + inQuotes(name));
                note(firstLine_.at(name));
                continue;
            }
            for (size_t e = 0; e < nf.elements.size(); ++e) {
                const ElementRecord& r = nf.elements[e];
                // Elements without an unknown of their own are passed over, until the one whose
                // branch current has this index is found.
                if (extraUnknowns(r) == 0 || branchCurrentIndex(nf, table, static_cast<int>(e) + 1) != index)
                    continue;
                const NetlistElement& source = net_.elements[e];
                const bool amplifier = source.kind->has(ElementTrait::isNullor);
                std::string place = source.file == net_.fileLabel && source.instance.empty()
                                        ? "line " + std::to_string(source.line)
                                        : placeOf(source, source.line);
                // A source names its nodes: a loop of sources is found by them.
                if (!amplifier) place += ", nodes " + inQuotes(source.nodes[0]) + " and " + inQuotes(source.nodes[1]);
                unknowns.push_back(std::string(amplifier ? "the output current of " : "the current of ") +
                                   source.name + " (" + place + ")");
                // The message is reported against the main file, so a line number from an included
                // file must not become its line.
                if (source.file == net_.fileLabel) note(source.line);
            }
        }
        fail(line, "the circuit's matrix is singular at every frequency: " + listing(unknowns) +
                       (unknowns.size() == 1 ? " is" : " are") +
                       " not determined (a loop of voltage sources and inductors, a node fed only by "
                       "current sources, amplifier outputs tied together or to a source, or an "
                       "amplifier without feedback)");
    }

    const Netlist& net_;
    const ImportOptions& options_;
    std::vector<std::string> names_;          // file node number -> name
    std::map<std::string, int> numbers_;      // name -> file node number
    std::map<std::string, int> firstLine_;    // name -> line where it first appears
    std::map<std::string, const NetlistElement*> firstElement_;  // name -> the element there
    // Stays -1 until chooseInput has found the source.
    int input_ = -1;                          // the input source, index in the netlist
    // Runs parallel to net_.elements, one value for each element in the same order.
    std::vector<double> values_;              // element values in double (normalized)
};

}  // namespace

// A new Importer for each call, so no state passes from one netlist to the next.
ImportedCircuit importNetlist(const Netlist& netlist, const ImportOptions& options) {
    return Importer(netlist, options).run();
}

// The options are taken by value, as an empty sourceFile is filled with the file's name here. The
// caller's netlist is set only after the import has succeeded; the move comes last because the
// import still reads it.
ImportedCircuit importNetlistFile(const std::filesystem::path& path, ImportOptions options,
                                  Netlist* netlist) {
    Netlist read = readNetlistFile(path);
    if (options.sourceFile.empty()) options.sourceFile = path.filename().string();
    ImportedCircuit circuit = importNetlist(read, options);
    if (netlist) *netlist = std::move(read);
    return circuit;
}

// Takes "out" or "out,ref". Without a comma the minus node is the reference node. "a,", ",b",
// "a,b,c" and blank text return false and leave the options untouched. Whether the nodes exist is
// checked later, in outputNodes.
bool parseOutputNodes(const std::string& text, ImportOptions& options) {
    const size_t comma = text.find(',');
    const std::string plus = trim(text.substr(0, comma));
    const std::string minus = comma == std::string::npos ? kReferenceNode : trim(text.substr(comma + 1));
    if (plus.empty() || minus.empty() || minus.find(',') != std::string::npos) return false;
    options.outputPlus = plus;
    options.outputMinus = minus;
    return true;
}

}  // namespace koru
