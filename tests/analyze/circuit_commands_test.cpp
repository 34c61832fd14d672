// koru-analyze sensitivity and roots, read back through a JSON parser and a
// CSV reader, against finite differences of the solved circuit (the element
// value changed and the matrix stamped again), against tolscan's own single-
// precision values and against textbook results.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "analyze_support.h"
#include "tools/import/transfer_polynomials.h"
#include "circuit/adjoint_double.h"
#include "circuit/circuit_matrix.h"
#include "circuit/derivative_stamp.h"
#include "circuit/element_kind.h"
#include "circuit/mna_stamp.h"
#include "circuit/node_index.h"
#include "sensitivity/adjoint_sensitivity.h"

namespace koru::test {
namespace {

using Complex = std::complex<double>;

// H(s) of the element table with the values given (restamped in double).
Complex responseWith(const NetworkFunction& fn, const std::vector<double>& values, Complex s) {
    // The node numbering comes from fn's elements, while the values come from the argument, so a
    // caller can move one value without touching the table.
    NodeIndexTable table;
    buildNodeIndex(fn, table);
    const MnaSystem system = stampMnaSystem(fn, table, values);
    const auto solution = solveAdjointDouble(system, table.outputIndexPlus, table.outputIndexMinus, s);
    // A solve that gives nothing becomes NaN. It fails every EXPECT_NEAR it reaches, so an
    // unsolvable point can't pass as agreement, and refineRoot tests for it.
    return solution ? solution->response : Complex(NAN, NAN);
}

// Values in table order, so index e of the vector is element e of fn.elements. The callers change
// entries of this copy and leave fn as it was read.
std::vector<double> valuesOf(const NetworkFunction& fn) {
    std::vector<double> v;
    for (const auto& e : fn.elements) v.push_back(e.value);
    return v;
}

// The relative change of |H(jw)| per relative change of element e, by a
// central difference.
double finiteDifferenceSensitivity(const NetworkFunction& fn, int e, double w) {
    // Small enough that the central difference's error, of order h squared (1e-10), stays far
    // below the 1e-5 the test allows, and large enough that rounding in a - b, about 1e-16 / 1e-5,
    // does too.
    const double h = 1e-5;
    std::vector<double> up = valuesOf(fn), down = up;
    // The change is a factor and not an amount, so the result is per relative change: a value of 2
    // is solved at 2.00002 and at 1.99998.
    up[static_cast<size_t>(e)] *= 1 + h;
    down[static_cast<size_t>(e)] *= 1 - h;
    const double a = std::abs(responseWith(fn, up, {0, w}));
    const double b = std::abs(responseWith(fn, down, {0, w}));
    const double mid = std::abs(responseWith(fn, valuesOf(fn), {0, w}));
    // Dividing by 2 h mid gives the relative change of |H| per relative change of the value. If
    // |H| goes as 1/x, a - b is about -2 h mid and the quotient -1. The file's own factor then
    // scales it as the command's output is scaled.
    return (a - b) / (2 * h * mid) * fn.params[BlockEntry::SensitivityFactor];
}

// A pole (or zero) of H moved by Newton's method with a numerical derivative
// from p0, for the element values given: zeros of H, or of 1/H for poles.
Complex refineRoot(const NetworkFunction& fn, const std::vector<double>& values, Complex p0, bool pole) {
    // Newton's method looks for a zero, and 1/H is zero where H has a pole, so one loop serves
    // both kinds of root.
    auto g = [&](Complex s) {
        const Complex h = responseWith(fn, values, s);
        return pole ? 1.0 / h : h;
    };
    // Not on the root itself, where Y may be singular.
    Complex p = p0 * (1 + 1e-7);
    // The limit ends a search that doesn't settle. The last p is then returned without any sign of
    // it, and the caller's comparison has to show it.
    for (int i = 0; i < 30; ++i) {
        // The difference step grows with |p| but never falls below 1e-7, so a root close to the
        // origin still gets a usable slope.
        const Complex d = 1e-7 * std::max(1.0, std::abs(p));
        const Complex here = g(p);
        // At a pole the solve may fail or overflow, which makes g NaN or infinite. A step from
        // there would spoil p, so p is kept as the root.
        if (!std::isfinite(here.real()) || !std::isfinite(here.imag()) || here == 0.0) break;  // on the root
        // H is analytic, so a difference along the real axis alone gives the full complex
        // derivative.
        const Complex slope = (g(p + d) - g(p - d)) / (2.0 * d);
        const Complex step = here / slope;
        p -= step;
        // The step is measured relative to |p| above 1 and absolutely below it, so the test can
        // also be met by a root near zero.
        if (std::abs(step) < 1e-14 * std::max(1.0, std::abs(p))) break;
    }
    return p;
}

// Writes DATAFILE.DAT and MATRIX.DAT for an element table into a new folder,
// the network function that of the matrix (a pair of one circuit).
std::string writeCircuitFolder(NetworkFunction fn) {
    // fn is taken by value: the polynomials, roots and degrees written below go into the copy, and
    // the caller's table keeps its own.
    NodeIndexTable table;
    buildNodeIndex(fn, table);
    const CircuitMatrix matrix = stampCircuitMatrix(fn, table);
    // N and D are computed from the stamped matrix that is also written out, not from the element
    // values again. Both files then describe one network, which the commands check before they use
    // the circuit.
    const TransferPolynomials h =
        computeTransferPolynomials(doublePrecision(matrix), table.outputIndexPlus, table.outputIndexMinus);
    fn.numerator = h.numerator;
    fn.denominator = h.denominator;
    fn.poles = h.poles;
    fn.zeros = h.zeros;
    // The degree is one less than the number of coefficients: {1, 1} has degree 1. It must be set
    // after the new polynomials are in place, since the table arrived with the degrees of another
    // function.
    fn.params[BlockEntry::NumeratorDegree] = static_cast<float>(fn.numerator.size() - 1);
    fn.params[BlockEntry::DenominatorDegree] = static_cast<float>(fn.denominator.size() - 1);
    const std::string folder = writeDataFolder(fn);
    // The stream is a temporary, closed at the end of this statement, so the matrix is completely
    // on disk before the folder is handed to a program.
    std::ofstream(folder + "/MATRIX.DAT", std::ios::binary) << formatCircuitMatrix(matrix);
    return folder;
}

// A seeded random RC ladder of `sections` sections with the output at its end.
NetworkFunction randomLadder(int sections, std::mt19937& random) {
    // An exponent from -0.5 to 0.5 spreads the values over one decade, about 0.32 to 3.2.
    std::uniform_real_distribution<double> spread(-0.5, 0.5);
    // 1/(s + 1) only fills the structure. writeCircuitFolder replaces it with the ladder's own
    // function.
    NetworkFunction fn = makeNetworkFunction({1}, {1, 1}, {}, {{-1, 0}});
    fn.elements.push_back({"V1", 1, {1, 0, 0, 0}, ""});
    // Section k is a resistor from node k to k + 1 and a capacitor from k + 1 to ground. Two
    // sections give R1 1-2, C1 2-0, R2 2-3 and C2 3-0, with the output at node 3.
    for (int k = 1; k <= sections; ++k) {
        fn.elements.push_back({"R" + std::to_string(k), static_cast<float>(std::pow(10.0, spread(random))),
                               {static_cast<int16_t>(k), static_cast<int16_t>(k + 1), 0, 0}, ""});
        fn.elements.push_back({"C" + std::to_string(k), static_cast<float>(std::pow(10.0, spread(random))),
                               {static_cast<int16_t>(k + 1), 0, 0, 0}, ""});
    }
    // The counts and the output node must follow the elements pushed above: one source and two
    // elements per section, and nodes 1 to sections + 1 besides ground.
    fn.elementCount = static_cast<int16_t>(fn.elements.size());
    fn.nodeCount = static_cast<int16_t>(sections + 1);
    fn.params[BlockEntry::OutputNodePlus] = static_cast<float>(sections + 1);
    fn.params[BlockEntry::OutputNodeMinus] = 0;
    return fn;
}

// Finds the table position of a name printed by the program. An unknown name records a failure and
// yields 0, so the caller's loop can go on in a test that has already failed.
int elementIndex(const NetworkFunction& fn, const std::string& name) {
    for (size_t i = 0; i < fn.elements.size(); ++i)
        if (fn.elements[i].name == name) return static_cast<int>(i);
    ADD_FAILURE() << "no element " << name;
    return 0;
}

// One data folder to run a command on, with the label that SCOPED_TRACE puts into its failures.
struct FolderCase {
    std::string label;
    std::string folder;
    bool rootsOfCircuit = true;  // the file's roots are those of its circuit
};

// Collects the circuits that the sensitivity and root tests share: the example folders, one folder
// filled by running koru-import, and random ladders written by writeCircuitFolder.
std::vector<FolderCase> circuitFolders() {
    std::vector<FolderCase> cases;
    for (const char* name : {"rc_ladder", "sallen_key", "sallen_key_import", "tow_thomas", "rlc_bandpass"}) {
        cases.push_back({name, exampleFolder(name)});
    }
    {
        // Controlled sources of every kind and a coupling, imported by koru-import.
        const std::string folder = writeDataFolder(makeNetworkFunction({1}, {1}, {}, {}));
        // The folder starts with the function 1 and no elements, and the import run on it supplies
        // the circuit. The quotes around the paths keep a space in them from splitting the shell
        // command.
        const std::string command = std::string(KORU_BIN_DIR) + "/koru-import --normalize 1000 --output out --dir '" +
                                    folder + "' '" + KORU_TEST_DATA + "/analyze/controlled_sources.cir' >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        cases.push_back({"controlled sources", folder});
    }
    // One generator with a fixed seed runs through all the ladders, so they differ from each other
    // but repeat from run to run. They have 2, 5, 8 and 11 sections.
    std::mt19937 random(2026);
    for (int k = 0; k < 4; ++k) {
        cases.push_back({"random ladder " + std::to_string(k), writeCircuitFolder(randomLadder(2 + 3 * k, random)), false});
    }
    return cases;
}

// Each printed value is compared with two independent results: a finite difference of the
// restamped circuit for every element, and tolscan's single-precision adjoint for the kinds it
// covers.
TEST(SensitivityCommand, EveryElementAgreesWithFiniteDifferencesAndTolscanAndIsRanked) {
    for (const FolderCase& c : circuitFolders()) {
        SCOPED_TRACE(c.label);
        const BothFormats run = runBothFormats({"sensitivity", c.folder, "--from", "0.05", "--to", "20", "--points", "25"});
        ASSERT_TRUE(run.ok);
        const CsvColumns& csv = run.csv;
        const nlohmann::json& json = run.json;
        // The column positions are part of what is tested, since a reader of the CSV may go by
        // position instead of by name.
        ASSERT_EQ(csv.names[0], "element");
        ASSERT_EQ(csv.column("w"), 1);
        ASSERT_EQ(csv.column("sensitivity"), 2);

        const NetworkFunction fn = readDataFolder(c.folder);
        NodeIndexTable table;
        buildNodeIndex(fn, table);
        CircuitMatrix matrix;
        // The temporary stream lives until the end of the whole statement, long enough for the
        // iterators to read the file to its end.
        readCircuitMatrix(std::string(std::istreambuf_iterator<char>(
                              *std::make_unique<std::ifstream>(c.folder + "/MATRIX.DAT", std::ios::binary)), {}),
                          "MATRIX.DAT", matrix);
        const auto& elements = json["elements"];
        const auto& ws = json["w"];
        ASSERT_EQ(ws.size(), 25u);
        size_t expectedElements = 0;
        // Only elements with a derivative by their value are reported, so this count, and not the
        // size of the table, is what the output must have.
        for (const auto& e : fn.elements) expectedElements += hasValueDerivativeDouble(e);
        ASSERT_EQ(elements.size(), expectedElements);
        // The CSV is flat, with one record per element and frequency: four elements at 25 points
        // make 100 records.
        ASSERT_EQ(csv.records.size(), expectedElements * 25);
        // Infinity lets the first element pass the ranking check whatever its peak. After that no
        // peak may exceed the one before it, and equal peaks are allowed.
        double previousPeak = INFINITY;
        size_t record = 0;
        for (const auto& element : elements) {
            const std::string name = element["name"];
            const int e = elementIndex(fn, name);
            const double peak = element["peak"];
            EXPECT_LE(peak, previousPeak);
            previousPeak = peak;
            double largest = 0;
            // tolscan differentiates R, C, L and G only; the gains and
            // couplings are the batch tool's own, and so is the mutual
            // inductance that moves with a coupled inductor.
            bool coupled = false;
            for (const auto& other : fn.elements) coupled |= other.kind() == 'K';
            const bool tolscanKind = isSensitivityKind(fn.elements[static_cast<size_t>(e)]) &&
                                     !(coupled && fn.elements[static_cast<size_t>(e)].kind() == 'L');
            DerivativeStamp stamp;
            if (tolscanKind) {
                // buildDerivativeStamp counts elements from 1, elementIndex from 0.
                ASSERT_EQ(buildDerivativeStamp(fn, table, e + 1, matrix.matrixSize, stamp), StampStatus::ok);
            }
            // record is not reset between elements. It runs through the CSV in step with the JSON,
            // which also checks that both formats list elements and frequencies in the same order.
            for (size_t p = 0; p < ws.size(); ++p, ++record) {
                const double w = ws[p];
                const double s = element["sensitivity"][p];
                largest = std::max(largest, std::abs(s));
                EXPECT_EQ(csv.text(record, "element"), name);
                // Exact equality is meant: both formats must print enough digits to read back as
                // the same double.
                EXPECT_EQ(csv.number(record, "w"), w);
                EXPECT_EQ(csv.number(record, "sensitivity"), s);
                const double fd = finiteDifferenceSensitivity(fn, e, w);
                // MATRIX.DAT holds singles, the difference restamps in double.
                EXPECT_NEAR(s, fd, 1e-5 * (1 + std::abs(fd))) << name << " at w = " << w;
                // Placed after the finite difference, so gains, couplings and coupled inductors
                // still get that check and miss only the comparison with tolscan.
                if (!tolscanKind) continue;
                const auto single = sensitivityAt(matrix, table, stamp, fn.params[BlockEntry::SensitivityFactor],
                                                  static_cast<float>(w));
                ASSERT_TRUE(single.has_value());
                // The absolute part keeps the bound usable where the sensitivity passes through
                // zero. At s = -0.5 the two may differ by 1.5e-4.
                EXPECT_NEAR(*single, s, 1e-4 + 1e-4 * std::abs(s)) << name << " at w = " << w;
            }
            // The peak is the largest magnitude among the printed points, not a maximum searched
            // between them, so it must match exactly.
            EXPECT_EQ(largest, peak);
        }
    }
}

TEST(SensitivityCommand, OneElementByName) {
    const std::string folder = exampleFolder("sallen_key");
    const AnalyzeRun all = runAnalyzeProgram({"sensitivity", folder, "--points", "5", "--format", "json"});
    // The name is given in lower case and must still find C1. The grid is that of the full run, so
    // the two arrays can be compared value by value.
    const AnalyzeRun one = runAnalyzeProgram({"sensitivity", folder, "--points", "5", "--format", "json", "--element", "c1"});
    ASSERT_EQ(one.status, 0) << one.err;
    const nlohmann::json a = parseJson(all.out), b = parseJson(one.out);
    ASSERT_EQ(b["elements"].size(), 1u);
    EXPECT_EQ(b["elements"][0]["name"], "C1");
    for (const auto& e : a["elements"]) {
        if (e["name"] == "C1") {
            EXPECT_EQ(e["sensitivity"], b["elements"][0]["sensitivity"]);
        }
    }
    // A name that can't be used is a usage error with status 2, unlike the status 1 of a folder
    // whose data doesn't serve. The message must repeat the name and list usable ones.
    for (const char* bad : {"C9", "V1"}) {
        const AnalyzeRun refused = runAnalyzeProgram({"sensitivity", folder, "--element", bad});
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_NE(refused.err.find(bad), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("R1"), std::string::npos) << "lists the names: " << refused.err;
    }
}

TEST(SensitivityCommand, MissingMatrixIsAnInputError) {
    // Writing the example out again gives a folder with its element table but no MATRIX.DAT.
    const std::string folder = writeDataFolder(readDataFolder(exampleFolder("rc_ladder")));
    const AnalyzeRun run = runAnalyzeProgram({"sensitivity", folder});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("MATRIX.DAT"), std::string::npos) << run.err;
}

// A DATAFILE.DAT and a MATRIX.DAT of two circuits (a new import beside an
// old matrix) are refused by every command that takes the circuit.
TEST(SensitivityCommand, APairOfTwoCircuitsIsRefused) {
    NetworkFunction fn = readDataFolder(exampleFolder("rc_ladder"));
    // Doubling the numerator leaves every pole and zero where it was, so a check that compared
    // only roots would accept this pair.
    for (double& c : fn.numerator) c *= 2;  // the same circuit with twice the gain
    const std::string folder = writeDataFolder(fn);
    std::filesystem::copy_file(exampleFolder("rc_ladder") + "/MATRIX.DAT", folder + "/MATRIX.DAT");
    for (const char* command : {"sensitivity", "tolerance", "roots"}) {
        const AnalyzeRun run = runAnalyzeProgram({command, folder});
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find("describe different networks"), std::string::npos) << command << ": " << run.err;
    }
    // The unchanged example must pass, which shows that the refusals above come from the doubled
    // gain.
    EXPECT_EQ(runAnalyzeProgram({"sensitivity", exampleFolder("rc_ladder")}).status, 0);
}

// A control character in a name of a data file reaches no terminal: the
// CSV and JSON show it as the text \xNN.
TEST(SensitivityCommand, ControlCharactersOfNamesAreEscaped) {
    NetworkFunction fn = readDataFolder(exampleFolder("rc_ladder"));
    size_t named = 0;
    while (named < fn.elements.size() && fn.elements[named].name[0] != 'R') ++named;
    ASSERT_LT(named, fn.elements.size());
    // ESC [2J clears a terminal's screen, and the byte 9B is the one-byte form of ESC [, so the
    // name covers control characters both below and above the ASCII range.
    fn.elements[named].name = "R\x1b[2J\x9b";
    const std::string folder = writeDataFolder(fn);
    // A new name changes no value, so the example's matrix still fits the table and the command
    // gets as far as printing.
    std::filesystem::copy_file(exampleFolder("rc_ladder") + "/MATRIX.DAT", folder + "/MATRIX.DAT");
    for (const char* format : {"csv", "json"}) {
        const AnalyzeRun run = runAnalyzeProgram({"sensitivity", folder, "--format", format});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << format;
        EXPECT_EQ(run.out.find('\x9b'), std::string::npos) << format;
    }
    // Without --format the output is CSV. Each control byte must appear there as a backslash, an x
    // and two upper-case hex digits.
    EXPECT_NE(runAnalyzeProgram({"sensitivity", folder}).out.find("R\\x1B[2J\\x9B"), std::string::npos);
}

// A function without an element table has no circuit, whatever MATRIX.DAT
// lies beside it.
TEST(SensitivityCommand, ATypedFunctionHasNoCircuitWhateverLiesBesideIt) {
    const std::string folder = writeDataFolder(makeNetworkFunction({1}, {1, 1}, {}, {{-1, 0}}));
    std::filesystem::copy_file(exampleFolder("rc_ladder") + "/MATRIX.DAT", folder + "/MATRIX.DAT");
    const AnalyzeRun sensitivity = runAnalyzeProgram({"sensitivity", folder});
    EXPECT_EQ(sensitivity.status, 1);
    EXPECT_EQ(sensitivity.out, "");
    EXPECT_NE(sensitivity.err.find("import a netlist with koru-import NETLIST"), std::string::npos) << sensitivity.err;
    // Q and wo need only the roots, so this command succeeds without a circuit and must not report
    // one that failed to solve.
    const AnalyzeRun roots = runAnalyzeProgram({"roots", folder});
    EXPECT_EQ(roots.status, 0) << roots.err;
    EXPECT_EQ(roots.err.find("cannot be solved"), std::string::npos) << roots.err;
    EXPECT_EQ(roots.out.find("cannot be solved"), std::string::npos) << roots.out;
}

TEST(RootsCommand, RootSensitivitiesAgreeWithTheMovedRoots) {
    for (const FolderCase& c : circuitFolders()) {
        SCOPED_TRACE(c.label);
        if (!c.rootsOfCircuit) {
            continue;  // the random ladders carry a placeholder function
        }
        const NetworkFunction fn = readDataFolder(c.folder);
        const BothFormats run = runBothFormats({"roots", c.folder});
        ASSERT_TRUE(run.ok);
        const CsvColumns& csv = run.csv;
        const nlohmann::json& json = run.json;
        const auto& roots = json["roots"];
        // The zeros come first and then the poles, each in the file's order, so with two zeros
        // entry 2 is the first pole.
        ASSERT_EQ(roots.size(), fn.zeros.size() + fn.poles.size());
        size_t record = 0;
        for (size_t r = 0; r < roots.size(); ++r) {
            const auto& root = roots[r];
            const bool pole = root["kind"] == "pole";
            const Root given = pole ? fn.poles[r - fn.zeros.size()] : fn.zeros[r];
            EXPECT_EQ(root["re"].get<double>(), given.re);
            EXPECT_EQ(root["im"].get<double>(), given.im);
            const double wo = std::hypot(given.re, given.im);
            // A root at the origin has wo = 0, so Q and relative changes of wo have nothing to be
            // relative to. It still takes at least one CSV record, which must be counted here to
            // keep the later roots aligned.
            if (wo == 0) {
                EXPECT_TRUE(root["wo"].is_null() || root["wo"] == 0.0);
                EXPECT_TRUE(root["q"].is_null());
                record += std::max<size_t>(1, root["sensitivities"].size());
                continue;
            }
            EXPECT_NEAR(root["wo"].get<double>(), wo, 1e-15 * wo);
            if (given.re != 0) {
                // Q is wo / (-2 re), positive for a root in the left half plane: -1 + 2j gives
                // sqrt(5) / 2, about 1.118. On the imaginary axis the divisor is zero, hence the
                // null below.
                EXPECT_NEAR(root["q"].get<double>(), wo / (-2 * given.re), 1e-12 * wo / std::abs(given.re));
            } else {
                EXPECT_TRUE(root["q"].is_null());
            }
            // The root of the circuit itself (the file's digits refined).
            const Complex p = refineRoot(fn, valuesOf(fn), {given.re, given.im}, pole);
            // In the order of the CSV records of this root (table order).
            for (size_t k = 0; k < root["sensitivities"].size(); ++k) {
                // The name is taken from the CSV because the JSON object is looked up by key and
                // its order need not be that of the table.
                const std::string name = csv.text(record, "element");
                const auto& s = root["sensitivities"][name];
                ASSERT_TRUE(s.is_object()) << name;
                const int e = elementIndex(fn, name);
                const double h = 1e-6;
                std::vector<double> moved = valuesOf(fn);
                moved[static_cast<size_t>(e)] *= 1 + h;
                // Starting from the refined root and moving the value by only one part in a
                // million keeps Newton's method on the same root instead of a neighbouring one.
                const Complex up = refineRoot(fn, moved, p, pole);
                // Computed from the table's value again, not from the entry already raised, so the
                // two changes lie evenly around the original.
                moved[static_cast<size_t>(e)] = fn.elements[static_cast<size_t>(e)].value * (1 - h);
                const Complex down = refineRoot(fn, moved, p, pole);
                const double factor = fn.params[BlockEntry::SensitivityFactor];
                const double fdWo = (std::abs(up) - std::abs(down)) / (2 * h * std::abs(p)) * factor;
                EXPECT_NEAR(s["wo"].get<double>(), fdWo, 1e-5 + 1e-4 * std::abs(fdWo)) << name;
                if (given.re != 0) {
                    auto q = [](Complex z) { return std::abs(z) / (-2 * z.real()); };
                    const double fdQ = (q(up) - q(down)) / (2 * h * q(p)) * factor;
                    EXPECT_NEAR(s["q"].get<double>(), fdQ, 1e-5 + 1e-4 * std::abs(fdQ)) << name;
                }
                // The CSV record of the same root and element.
                EXPECT_EQ(csv.text(record, "kind"), root["kind"].get<std::string>());
                EXPECT_EQ(csv.text(record, "element"), name);
                EXPECT_EQ(csv.number(record, "s_wo"), s["wo"].get<double>());
                ++record;
            }
        }
        // Every record must have been used by some root, so surplus or missing lines in the CSV
        // fail here.
        EXPECT_EQ(record, csv.records.size());
    }
}

TEST(RootsCommand, SallenKeyTextbookValues) {
    // Unity-gain Sallen-Key, equal resistors: S(wo) = -1/2 for each element,
    // S(Q) = +1/2 for C1, -1/2 for C2 and 0 for the resistors.
    const AnalyzeRun run = runAnalyzeProgram({"roots", exampleFolder("sallen_key"), "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = parseJson(run.out);
    // The pairs hold the sensitivity of Q first and that of wo second. With wo = 1 / sqrt(R1 R2 C1
    // C2) each element enters as a power of -1/2. With equal resistors Q = sqrt(C1 / C2) / 2,
    // hence +1/2 for C1 and -1/2 for C2.
    const std::map<std::string, std::pair<double, double>> expected = {
        {"R1", {0, -0.5}}, {"R2", {0, -0.5}}, {"C1", {0.5, -0.5}}, {"C2", {-0.5, -0.5}}};
    for (const auto& root : json["roots"]) {
        if (root["kind"] != "pole") continue;
        EXPECT_NEAR(root["q"].get<double>(), std::sqrt(0.5), 1e-6);
        for (const auto& [name, qwo] : expected) {
            EXPECT_NEAR(root["sensitivities"][name]["q"].get<double>(), qwo.first, 1e-6) << name;
            EXPECT_NEAR(root["sensitivities"][name]["wo"].get<double>(), qwo.second, 1e-6) << name;
        }
    }
}

TEST(RootsCommand, WithoutAMatrixOnlyQAndWoWithAReason) {
    // Poles -1 +- 2j, a zero at the origin and one on the imaginary axis pair.
    const std::vector<Root> zeros = {{0, 0}, {0, 3}, {0, -3}};
    const std::vector<Root> poles = {{-1, 2}, {-1, -2}, {-4, 0}};
    // The polynomials are built from the same roots that are stored, so the file agrees with
    // itself: N = s (s^2 + 9) and D = (s^2 + 2s + 5)(s + 4).
    const NetworkFunction fn = makeNetworkFunction(polynomialFromRoots(zeros, 1), polynomialFromRoots(poles, 1), zeros, poles);
    const std::string folder = writeDataFolder(fn);
    const AnalyzeRun json = runAnalyzeProgram({"roots", folder, "--format", "json"});
    const AnalyzeRun csvRun = runAnalyzeProgram({"roots", folder});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json doc = parseJson(json.out);
    const CsvColumns csv = readCsvColumns(csvRun.out);
    // Entries 0 to 2 are the zeros and 3 to 5 the poles. The indices below rely on this order.
    ASSERT_EQ(doc["roots"].size(), 6u);
    ASSERT_EQ(csv.records.size(), 6u);
    EXPECT_TRUE(doc["roots"][0]["q"].is_null());             // origin
    EXPECT_TRUE(doc["roots"][1]["q"].is_null());             // imaginary axis: Q infinite
    EXPECT_EQ(doc["roots"][1]["wo"].get<double>(), 3.0);
    EXPECT_NEAR(doc["roots"][3]["q"].get<double>(), std::sqrt(5.0) / 2, 1e-15);
    // The real pole at -4 gives 4 / 8, which a double holds exactly, so no tolerance is needed.
    EXPECT_EQ(doc["roots"][5]["q"].get<double>(), 0.5);
    // What is null in the JSON is an empty field in the CSV, and the note column of that record
    // must say why.
    EXPECT_EQ(csv.text(0, "q"), "");
    EXPECT_NE(csv.text(0, "note"), "");
    EXPECT_NE(csv.text(1, "note"), "");
    bool matrixNote = false;
    // Other notes may be present. One of them has to name MATRIX.DAT as the reason that the
    // sensitivities are left out.
    for (const auto& note : doc["notes"])
        matrixNote |= note["reason"].get<std::string>().find("MATRIX.DAT") != std::string::npos;
    EXPECT_TRUE(matrixNote) << doc["notes"];
}

}  // namespace
}  // namespace koru::test
