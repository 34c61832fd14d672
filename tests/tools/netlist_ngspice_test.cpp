// Every example and test netlist against ngspice: the import's N(s)/D(s)
// and the double-precision solve of its matrix against ngspice's .ac of the
// ngspice copy that koru-import writes (--spice) and, where the netlist
// uses only the common dialect, of the netlist itself; with the rules
// tolscan relies on for the element table that was written.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <regex>

#include "circuit/adjoint_double.h"
#include "circuit/derivative_stamp.h"
#include "circuit/element_kind.h"
#include "circuit/mna_stamp.h"
#include "circuit/resolved_circuit.h"
#include "import_support.h"
#include "sensitivity/adjoint_sensitivity.h"
#include "tools/import/spice_copy.h"

namespace koru {
namespace {

namespace fs = std::filesystem;
using Complex = std::complex<double>;

struct SpiceCase {
    const char* name;
    const char* path;  // below the source tree's examples/ or tests/data/
    const char* output;
    double normalizeHz;
};

const SpiceCase kCases[] = {
    {"rc_ladder", KORU_EXAMPLES "/rc_ladder/rc_ladder.cir", "out", 1000},
    {"sallen_key", KORU_EXAMPLES "/sallen_key_import/sallen_key.cir", "out", 1000},
    {"rlc_bandpass", KORU_EXAMPLES "/rlc_bandpass/rlc_bandpass.cir", "out", 1000},
    {"tow_thomas", KORU_EXAMPLES "/tow_thomas/tow_thomas.cir", "lp", 1000},
    {"mfb_bandpass_example", KORU_EXAMPLES "/mfb_bandpass/mfb_bandpass.cir", "out", 1000},
    {"butterworth4_example", KORU_EXAMPLES "/butterworth4/butterworth4.cir", "out", 1000},
    {"butterworth4", KORU_TEST_DATA "/netlists/butterworth4.cir", "out", 1000},
    {"controlled_sources", KORU_TEST_DATA "/netlists/controlled_sources.cir", "out", 1000},
    {"mfb_bandpass", KORU_TEST_DATA "/netlists/mfb_bandpass.cir", "out", 2000},
};

void PrintTo(const SpiceCase& c, std::ostream* os) { *os << c.name; }

struct Imported {
    Netlist netlist;
    ImportOptions options;
    ImportedCircuit circuit;
};

Imported importCase(const SpiceCase& c) {
    Imported out;
    EXPECT_TRUE(parseOutputNodes(c.output, out.options));
    out.options.normalizeHz = c.normalizeHz;
    out.circuit = importNetlistFile(c.path, out.options, &out.netlist);
    return out;
}

std::string probeOf(const ImportOptions& o) {
    return o.outputMinus == kReferenceNode ? "v(" + o.outputPlus + ")"
                                           : "v(" + o.outputPlus + "," + o.outputMinus + ")";
}

// The netlist with an .ac sweep (unless it has one) and a control block
// that writes the output as real and imaginary parts, before its .end.
std::string withDataOutput(std::string text, const std::string& probe, const SpiceSweep* sweep) {
    const std::regex end(R"((^|\n)\.end\s*$)", std::regex::icase);
    std::string block;
    if (sweep) {
        // The netlist's own sweep gives way to the one compared.
        text = std::regex_replace(text, std::regex(R"((^|\n)\.ac[ \t][^\n]*)", std::regex::icase), "$1*");
        std::ostringstream ac;
        ac.precision(17);
        ac << ".ac dec " << sweep->perDecade << " " << sweep->fromHz << " " << sweep->toHz << "\n";
        block += ac.str();
    }
    block += ".control\nset wr_singlescale\noption numdgt=15\nrun\nwrdata spice.out " + probe + "\n.endc\n.end\n";
    std::smatch m;
    if (std::regex_search(text, m, end)) return text.substr(0, static_cast<size_t>(m.position(0))) + "\n" + block;
    return text + "\n" + block;
}

// .include names made absolute, so that the netlist runs from elsewhere.
std::string withAbsoluteIncludes(const std::string& text, const fs::path& folder) {
    const std::regex include(R"((^|\n)(\.include|\.inc)\s+("?)([^"\r\n]+)\3)", std::regex::icase);
    return std::regex_replace(text, include, "$1$2 " + (folder / "").string() + "$4");
}

bool usesOwnShorthand(const Netlist& net) {
    for (const NetlistElement& e : net.elements)
        if (e.name[0] == 'O' && e.name.rfind("O.", 0) != 0) return true;
    return false;
}

// |H| within 1e-6 of ngspice's relative to |H| (plus 1e-9 of the peak, for
// points near a notch), the phase within 1e-6 radians where |H| is above
// 1e-3 of its peak. ngspice's ideal amplifier has a gain of 1E9: it differs
// from the nullor by about the noise gain over 1E9 (seen: 2e-8).
void expectAgreement(const std::vector<test::SpicePoint>& points, double f0,
                     const std::function<Complex(Complex)>& ours, const std::string& what) {
    double peak = 0;
    for (const auto& p : points) peak = std::max(peak, std::abs(p.value));
    for (const auto& p : points) {
        const Complex h = ours(Complex(0, p.hz / f0));
        EXPECT_LE(std::fabs(std::abs(h) - std::abs(p.value)), 1e-6 * std::abs(p.value) + 1e-9 * peak)
            << what << " at " << p.hz << " Hz: ours " << h << ", ngspice " << p.value;
        if (std::abs(p.value) > 1e-3 * peak) {
            EXPECT_LE(std::fabs(std::arg(h / p.value)), 1e-6)
                << what << " phase at " << p.hz << " Hz: ours " << h << ", ngspice " << p.value;
        }
    }
}

class NetlistAgainstNgspice : public ::testing::TestWithParam<SpiceCase> {};

TEST_P(NetlistAgainstNgspice, ImportedFunctionAgreesWithNgspice) {
    if (!test::haveNgspice()) GTEST_SKIP() << "ngspice is not installed (apt-get install -y ngspice)";
    const Imported im = importCase(GetParam());
    const SpiceSweep sweep = normalizedSweep(im.options);
    const double f0 = GetParam().normalizeHz;
    const NetworkFunction& nf = im.circuit.function;
    const std::string probe = probeOf(im.options);
    auto fromFunction = [&](Complex s) { return test::functionResponse(nf, s); };
    auto fromSolve = [&](Complex s) {
        const auto solution = solveAdjointDouble(im.circuit.system, im.circuit.table.outputIndexPlus,
                                                 im.circuit.table.outputIndexMinus, s);
        return solution ? solution->response : Complex(NAN, NAN);
    };

    std::string log;
    const std::string copy = spiceCopy(im.netlist, im.circuit, im.options, sweep);
    const auto points = test::runNgspice(withDataOutput(copy, probe, nullptr), &log);
    ASSERT_EQ(points.size(), 81u) << log;
    expectAgreement(points, f0, fromFunction, "N/D against the copy");
    expectAgreement(points, f0, fromSolve, "the solve against the copy");

    if (usesOwnShorthand(im.netlist)) return;  // O is this suite's own
    const fs::path path = GetParam().path;
    const std::string original = withAbsoluteIncludes(test::readFile(path.string()), path.parent_path());
    const auto direct = test::runNgspice(withDataOutput(original, probe, &sweep), &log);
    ASSERT_EQ(direct.size(), 81u) << log;
    expectAgreement(direct, f0, fromFunction, "N/D against the netlist itself");
}

// The written element table keeps tolscan's rules: the matrix holds the
// extra unknowns as tolscan counts them, no controlled source reads as a
// conductance, tolscan declines every source, gain and coupling, and its
// sensitivity of each R, C and L (every inductor's branch row found) is
// the relative change of |H| by the value, from the double solve.
TEST_P(NetlistAgainstNgspice, ElementTableKeepsTolscansRules) {
    const Imported im = importCase(GetParam());
    const NetworkFunction written = readNetworkFunction(writeNetworkFunction(im.circuit.function), "DATAFILE.DAT");
    NodeIndexTable table;
    buildNodeIndex(written, table);
    CircuitMatrix matrix;
    readCircuitMatrix(formatCircuitMatrix(im.circuit.matrix), "MATRIX.DAT", matrix, table.nodeCount());
    EXPECT_EQ(matrix.matrixSize, mnaSize(written, table));
    for (size_t e = 0; e < written.elements.size(); ++e) {
        const ElementRecord& r = written.elements[e];
        const NetlistElement& source = im.netlist.elements[e];
        ASSERT_NE(findKind(r), nullptr) << r.name;
        EXPECT_EQ(findKind(r), source.kind) << r.name;
        EXPECT_NE(r.kind(), 'G') << r.name;  // netlists hold no conductance of tolscan's
        const bool passive = source.kind->stamp == StampRule::resistor || source.kind->stamp == StampRule::capacitor ||
                             source.kind->stamp == StampRule::inductor;
        EXPECT_EQ(isSensitivityKind(r), passive) << r.name;
        if (!passive) continue;
        // tolscan's stamp of an inductor is its own branch entry only; the
        // double derivative of a coupled inductor also moves the mutual
        // inductance k sqrt(L1 L2) (checked against finite differences in
        // the koru-analyze tests), so the two differ there.
        bool coupled = false;
        for (const ElementRecord& other : written.elements) coupled |= other.kind() == 'K';
        if (coupled && r.kind() == 'L') continue;
        const int element = static_cast<int>(e) + 1;
        DerivativeStamp stamp;
        ASSERT_EQ(buildDerivativeStamp(written, table, element, matrix.matrixSize, stamp), StampStatus::ok) << r.name;
        for (float w : {0.3f, 1.0f, 3.0f}) {
            const auto got = sensitivityAt(matrix, table, stamp, written.params[BlockEntry::SensitivityFactor], w);
            ASSERT_TRUE(got) << r.name;
            const Complex s(0, w);
            const auto solution = solveAdjointDouble(im.circuit.system, table.outputIndexPlus, table.outputIndexMinus, s);
            ASSERT_TRUE(solution);
            const double x = r.value;
            const auto d = valueDerivative(resolveCircuit(written, table), *solution, element);
            ASSERT_TRUE(d);
            const double expected = std::real(*d / solution->response) * x;
            EXPECT_NEAR(*got, expected, 2e-4 + 1e-3 * std::fabs(expected)) << r.name << " at w/wo = " << w;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Netlists, NetlistAgainstNgspice, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace koru
