// The netlist reader and the import's refusals: every class of error names
// the file and, where there is one, the line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <tuple>
#include <unistd.h>

#include "import_support.h"
#include "tools/import/netlist.h"
#include "tools/import/spice_expression.h"
#include "rational/rational_expression.h"
#include "common/number_scan.h"

namespace koru {
namespace {

// A scale suffix counts in either case, and letters with no scale meaning are dropped as units:
// "3Ohm" is 3 and "2.2uF" is 2.2e-6. The first letter decides, so "1F" is one femto, not one
// farad, and "100mH" is 0.1. Only "meg" is a million. An exponent and a suffix multiply: "1e3k" is
// 1000 * 1000.
TEST(SpiceValue, NumbersWithScaleSuffixesAndUnits) {
    const std::pair<const char*, double> cases[] = {
        {"4.7k", 4700},     {"10meg", 1e7},    {"10MEG", 1e7},   {"2.2uF", 2.2e-6},
        {"1e-9", 1e-9},     {".5", 0.5},       {"-3", -3},       {"+3", 3},
        {"1F", 1e-15},      {"100mH", 0.1},    {"3Ohm", 3},      {"1e3k", 1e6},
        {"22p", 22e-12},    {"1n", 1e-9},      {"2G", 2e9},      {"1T", 1e12},
        {"1mil", 25.4e-6},  {"5.", 5},         {"1E+2", 100},    {"15.915k", 15915},
    };
    // The text goes into each failure message, because the loop gives gtest no other sign of which
    // row failed.
    for (const auto& [text, value] : cases) {
        const auto got = parseSpiceValue(text);
        // This must be an ASSERT: the next line dereferences the result, which is empty for a
        // refused text.
        ASSERT_TRUE(got) << text;
        // The tolerance is relative, a few units in the last place of a double, so one rounding in
        // the product of digits and scale passes. For 4700 it is 4.7e-12; a fixed tolerance would
        // be meaningless next to 1e-15.
        EXPECT_NEAR(*got, value, 1e-15 * std::fabs(value)) << text;
    }
    // The whole text must be one number. Refused are a suffix without digits ("k"), digits after a
    // suffix ("1k5"), an exponent without digits ("1e"), a value too large for a double ("1e400")
    // and arithmetic or braces ("1-2", "{R}"), which belong to the expression evaluator.
    for (const char* bad : {"", "k", "1k5", "1.2.3", "abc", "1e", "--1", "1e400", "+", ".", "1,5", "{R}", "1-2"})
        EXPECT_FALSE(parseSpiceValue(bad)) << bad;
}

// One netlist carries the reader's line rules together, so the element count below also proves
// what was skipped: the ";" and "$" remarks, the .ac command, the .control block and the text
// after .end.
TEST(Netlist, TitleCommentsContinuationAndEnd) {
    // The line "run" starts with the letter of a resistor. It stays out of the element list only
    // because the block from .control to .endc is passed over.
    const Netlist net = parseNetlist(
        "My filter\r\n"
        "* a comment line\r\n"
        "v1 IN gnd dc 0 ac 1 sin(0 1 1k)\r\n"
        "R1 in Out ; the series resistor\r\n"
        "+ 4.7k\r\n"
        "\r\n"
        "c1 out GND 10n ic=0 $ the capacitor\r\n"
        "L1 out x value=1m\r\n"
        "Rx x 0 r = 2k\r\n"
        "oamp x out y ideal\r\n"
        "R9 y 0 1k\r\n"
        ".ac dec 10 1 1meg\r\n"
        ".control\r\n"
        "run\r\n"
        ".endc\r\n"
        ".end\r\n"
        "R2 never read 1k\r\n",
        "f.cir");
    EXPECT_EQ(net.title, "My filter");
    ASSERT_EQ(net.elements.size(), 7u);
    EXPECT_EQ(net.lastLine, 16);
    const NetlistElement& v = net.elements[0];
    // Element names are folded to upper case and node names to lower case, which lets "v1" and
    // "V1", or "Out" and "out", meet as the same item. The node gnd becomes "0", the reference.
    EXPECT_EQ(v.name, "V1");
    EXPECT_EQ(v.nodes, (std::vector<std::string>{"in", "0"}));
    EXPECT_TRUE(v.hasAc);
    // The magnitude comes from the number after "ac"; the "dc 0" before it and the sin(...) after
    // it must not disturb it.
    EXPECT_EQ(v.acMagnitude, 1);
    const NetlistElement& r = net.elements[1];
    EXPECT_EQ(r.nodes, (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(r.value, 4700);
    // A statement keeps two line numbers: where it starts (4) and where its value stands (5, the
    // continuation line). A complaint about the value uses the second, as the "ten" case of
    // kBadNetlists shows.
    EXPECT_EQ(r.line, 4);
    EXPECT_EQ(r.valueLine, 5);
    EXPECT_EQ(net.elements[2].name, "C1");
    EXPECT_EQ(net.elements[2].nodes[1], "0");
    // The forms "value=1m" and "r = 2k", the latter with blanks around the sign, give the same
    // result as a bare value.
    EXPECT_DOUBLE_EQ(net.elements[3].value, 1e-3);
    EXPECT_DOUBLE_EQ(net.elements[4].value, 2e3);
    const NetlistElement& o = net.elements[5];
    EXPECT_EQ(o.name, "OAMP");
    EXPECT_EQ(o.code, "IDEAL");
    // The nodes stay in written order, and the trailing word "ideal" goes to the code field
    // instead of being taken for a fourth node.
    EXPECT_EQ(o.nodes, (std::vector<std::string>{"x", "out", "y"}));
    // A .title command replaces the title taken from the first line.
    EXPECT_EQ(parseNetlist("T\n.title Another name\nR1 a 0 1\n", "t").title, "Another name");
    EXPECT_EQ(parseNetlist("\xEF\xBB\xBFTitle\rR1 a 0 1\r", "t").title, "Title");  // BOM, CR alone
}

// The element table: netlist order, names in upper case, nodes numbered by
// first appearance (whatever the netlist calls them), C and L normalized to
// wo = 2 pi f0, V of value 1, O of value 0 with code IDEAL.
TEST(Netlist, AByteOrderMarkIsNoPartOfTheTitle) {
    // The first line is taken as the title, so a mark left in place would become its first three
    // bytes and the comparison with "RC" would fail. In these literals the letter after \xBF must
    // not be a hexadecimal digit, or the compiler would read it into the escape.
    const Netlist net = parseNetlist("\xEF\xBB\xBFRC\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\n.end\n", "rc.cir");
    EXPECT_EQ(net.title, "RC");
}

// Node names that are themselves numbers are the hard case: name "7" gets number 1 and name "5"
// gets number 4, so a mix-up of name and number shows at once.
TEST(Import, ElementTableAndNodeNumbers) {
    // The last two arguments are the output node, given by its name, and the normalizing frequency
    // f0 in Hz.
    const ImportedCircuit c = test::importText(
        "numbers as names\n"
        "V1 7 0 AC 1\n"
        "R1 7 3 1k\n"
        "C1 3 0 1u\n"
        "L1 3 12 10m\n"
        "O1 12 5 5\n"
        "R2 5 0 1k\n",
        "5", 1000.0);
    const NetworkFunction& nf = c.function;
    // The reference node is not counted here, although nodeNames holds it at index 0: five names,
    // four nodes.
    EXPECT_EQ(nf.nodeCount, 4);
    EXPECT_EQ(c.nodeNames, (std::vector<std::string>{"0", "7", "3", "12", "5"}));
    ASSERT_EQ(nf.elements.size(), 6u);
    // A row has four node places; those an element does not use are 0, the same number as the
    // reference node.
    EXPECT_EQ(nf.elements[0].nodes, (std::array<int16_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(nf.elements[3].nodes, (std::array<int16_t, 4>{2, 3, 0, 0}));
    // O1 is written "12 5 5": node 12 is number 3, and node 5, used twice, is number 4 both times.
    EXPECT_EQ(nf.elements[4].nodes, (std::array<int16_t, 4>{3, 4, 4, 0}));
    EXPECT_EQ(nf.elements[4].code, "IDEAL");
    EXPECT_EQ(nf.elements[4].value, 0.0f);
    EXPECT_EQ(nf.elements[0].value, 1.0f);
    EXPECT_EQ(nf.elements[1].value, 1000.0f);
    const double w0 = 2 * std::numbers::pi * 1000;
    // The product is formed in double and rounded to float once, as the exact comparison requires.
    // With f0 = 1000, w0 is about 6283.19, so 1 uF is stored as about 6.283e-3 and 10 mH as about
    // 62.83.
    EXPECT_EQ(nf.elements[2].value, static_cast<float>(1e-6 * w0));
    EXPECT_EQ(nf.elements[3].value, static_cast<float>(10e-3 * w0));
    EXPECT_EQ(nf.params[BlockEntry::OutputNodePlus], 4.0f);  // node "5"
    EXPECT_EQ(nf.params[BlockEntry::OutputNodeMinus], 0.0f);
    EXPECT_EQ(nf.sourceFile, "test.cir");
    EXPECT_EQ(nf.title, "numbers as names");
    // V1, L1 and O1 carry one extra unknown each, after the 4 nodes.
    EXPECT_EQ(c.matrix.matrixSize, 7);
    // Without normalization entries 1 and 2 say rad/s.
    const ImportedCircuit raw = test::importText("t\nV1 a 0\nR1 a b 1k\nC1 b 0 1u\n", "b");
    // With no frequency given, the mode is 0, the frequency entry is 1 rather than 0, and the
    // capacitor keeps its value of 1e-6.
    EXPECT_EQ(raw.function.params[BlockEntry::FrequencyMode], 0.0f);
    EXPECT_EQ(raw.function.params[BlockEntry::NormalizingFrequency], 1.0f);
    EXPECT_EQ(raw.function.elements[2].value, 1e-6f);
}

TEST(SpiceExpression, ValuesOperatorsFunctionsAndParameters) {
    ParameterScope outer;
    // Keys are in lower case, and names in an expression are folded before the lookup: "R*2" finds
    // r and "r/F0" finds f0.
    outer.values = {{"r", 1000}, {"f0", 1000}};
    ParameterScope scope;
    scope.parent = &outer;
    // The lookup tries the inner scope first and then its parent. So "r/F0" is 2000/1000 = 2, with
    // r from here and f0 from outside.
    scope.values = {{"c", 10e-9}, {"r", 2000}};  // r here hides the outer r
    // The power operator groups from the right: 2^3^2 is 2^9 = 512, not 8^2 = 64. "**" is the same
    // operator. Numbers follow the SPICE suffix rules here too, so "1M" is 1e-3.
    const std::pair<const char*, double> cases[] = {
        {"1+2*3", 7},          {"(1+2)*3", 9},         {"2^3^2", 512},        {"2**10", 1024},
        {"-3+5", 2},           {"- (2 - 5)", 3},       {"1meg/1k", 1000},     {"10uF*2", 20e-6},
        {"1M", 1e-3},          {"1e3*2", 2000},        {"R*2", 4000},         {"r/F0", 2},
        {"1/(2*pi*f0*c)", 1 / (2 * std::numbers::pi * 1000 * 10e-9)},
        {"sqrt(16)+max(1,3)", 7}, {"log10(1000)", 3},  {"ln(exp(2))", 2},     {"pow(2, 0.5)", std::sqrt(2.0)},
        {"abs(-4)*min(2, 5)", 8}, {" 2 * ( 3 + 4 ) ", 14}, {".5k", 500},
    };
    for (const auto& [text, value] : cases) {
        SpiceExpressionError error;
        const auto got = evaluateExpression(text, scope, &error);
        ASSERT_TRUE(got) << text << ": " << error.what;
        // The margin is ten times that of the plain values, because functions and several
        // operators each add their own rounding.
        EXPECT_NEAR(*got, value, 1e-14 * std::fabs(value)) << text;
    }
    // The third item is the offset from 0 at which the message points. A missing value or
    // parenthesis points at the end of the text ("(1+2" gives 4), a division by zero at its
    // operator ("1/0" gives 1), and a faulty call at the function's name.
    const std::tuple<const char*, const char*, size_t> bad[] = {
        {"2*", "expected a value at the end", 2}, {"2+rx", "unknown parameter rx", 2},
        {"1/0", "division by zero", 1},           {"sqrt(-1)", "sqrt() has no finite value", 0},
        {"(1+2", "expected \")\"", 4},            {"foo(1)", "unknown function foo", 0},
        {"1k5", "unexpected \"5\"", 2},           {"2 3", "unexpected \"3\"", 2},
        {"pow(2)", "pow takes two arguments", 0}, {"", "expected a value at the end", 0},
    };
    for (const auto& [text, what, position] : bad) {
        // A fresh error object for each row keeps the message of one row from satisfying the next.
        SpiceExpressionError error;
        EXPECT_FALSE(evaluateExpression(text, scope, &error)) << text;
        EXPECT_EQ(error.what, what) << text;
        EXPECT_EQ(error.position, position) << text;
    }
    // Nesting: refused where it passes the limit (each level a sign, a
    // parenthesis or a power), read up to it.
    const int n = kMaximumExpressionNesting;
    // Apart from their depth both texts are well formed, so depth alone can be the cause of the
    // refusal.
    const std::string deep[] = {std::string(100000, '(') + "1" + std::string(100000, ')'),
                                std::string(130000, '-') + "1"};
    for (int k = 0; k < 2; ++k) {
        SpiceExpressionError error;
        EXPECT_FALSE(evaluateExpression(deep[k], scope, &error));
        EXPECT_EQ(error.what, "nested more than " + std::to_string(n) + " levels deep");
        EXPECT_EQ(error.position, size_t(k == 0 ? n : n - 1));  // the value itself is a level
    }
    std::string powers = "1";
    // Because powers group from the right, each further "^1" lies inside the right operand of the
    // one before. A chain without any parenthesis therefore nests as deeply as parentheses do.
    for (int k = 0; k < 100000; ++k) powers += "^1";
    SpiceExpressionError error;
    EXPECT_FALSE(evaluateExpression(powers, scope, &error));
    EXPECT_EQ(error.what, "nested more than " + std::to_string(n) + " levels deep");
    // With the value itself as one level, n - 1 parentheses use the limit exactly and must still
    // be read.
    EXPECT_EQ(evaluateExpression(std::string(n - 1, '(') + "1" + std::string(n - 1, ')'), scope), 1.0);
    // The result is -1 only because n - 1 is odd. If the limit is changed to an odd number, the
    // signs cancel and the expected value here becomes 1.
    EXPECT_EQ(evaluateExpression(std::string(n - 1, '-') + "1", scope), -1.0);
}

// Parameters, subcircuits nested with parameters and defaults, references
// of controlled sources and couplings, as one netlist read them.
TEST(Netlist, SubcircuitsAreFlattenedWithTheirParameters) {
    // Values pass down two levels. X1 sets r = rtwo = 2000; within it Xi computes gain = r/5 + 1
    // from that r, giving 401; Rin then uses rbase from the top level. X2 sets nothing and falls
    // back to r = 5.
    const Netlist net = parseNetlist(
        "flat\n"
        ".param rbase=1k\n"
        ".param rtwo={2*rbase}\n"
        ".subckt inner p q params: gain=3\n"
        "Rin p mid {rbase*gain}\n"
        "Cin mid q 1n\n"
        ".ends inner\n"
        ".subckt outer a b params: r=5\n"
        "Ro a n {r}\n"
        "Xi n b inner gain={r/5+1}\n"
        "Vs n b 0\n"
        "Fo a 0 Vs 2\n"
        ".ends\n"
        "V1 in 0 AC 1\n"
        "X1 in 0 outer r={rtwo}\n"
        "X2 in out OUTER\n"
        "L1 out 0 1m\n"
        "L2 in 0 {4m}\n"
        "K1 L2 L1 0.5\n"
        "E1 e 0 in out {rtwo/1k}\n"
        "R9 e 0 {rlast}\n"
        ".param rlast={rtwo+1}\n",  // set below its use, as SPICE allows
        "flat.cir");
    std::vector<std::string> names;
    for (const NetlistElement& e : net.elements) names.push_back(e.name);
    // A flattened name is the type letter, the path of instances and the local name, so it still
    // starts with the letter of its kind. Instances expand in place and depth first: the parts of
    // Xi stand between Ro and Vs. The indices used below depend on this order.
    EXPECT_EQ(names, (std::vector<std::string>{"V1", "R.X1.RO", "R.X1.XI.RIN", "C.X1.XI.CIN", "V.X1.VS", "F.X1.FO",
                                               "R.X2.RO", "R.X2.XI.RIN", "C.X2.XI.CIN", "V.X2.VS", "F.X2.FO", "L1",
                                               "L2", "K1", "E1", "R9"}));
    const auto& e = net.elements;
    EXPECT_EQ(e[1].value, 2000);  // r = rtwo
    // A port takes the name of the node it is connected to (a is "in"), while an inner node gets
    // the instance path in lower case before it. This keeps n of X1 apart from n of X2.
    EXPECT_EQ(e[1].nodes, (std::vector<std::string>{"in", "x1.n"}));
    EXPECT_EQ(e[2].value, 1000 * 401.0);  // gain = 2000/5 + 1
    EXPECT_EQ(e[2].nodes, (std::vector<std::string>{"x1.n", "x1.xi.mid"}));
    // Port q of inner is b of outer, which X1 ties to 0. The reference is reached through two
    // levels without gaining a prefix.
    EXPECT_EQ(e[3].nodes, (std::vector<std::string>{"x1.xi.mid", "0"}));
    EXPECT_EQ(e[3].instance, "X1.XI");
    EXPECT_EQ(e[6].value, 5);        // the default r
    EXPECT_EQ(e[7].value, 2000);     // gain = 5/5 + 1
    EXPECT_EQ(e[7].nodes[0], "x2.n");
    EXPECT_EQ(e[9].nodes, (std::vector<std::string>{"x2.n", "out"}));
    EXPECT_EQ(e[10].code, "V.X2.VS");  // the sense source of its own instance
    EXPECT_EQ(e[10].kind, findNetlistKind('F'));
    // A coupling keeps its inductors in the order K1 names them, L2 before L1, although L1 comes
    // first in the netlist. The four nodes follow the same order: those of L2, then those of L1.
    EXPECT_EQ(e[13].code, "L2 L1");
    EXPECT_EQ(e[13].nodes, (std::vector<std::string>{"in", "0", "out", "0"}));
    EXPECT_EQ(e[13].value, 0.5);
    EXPECT_DOUBLE_EQ(e[12].value, 4e-3);
    EXPECT_EQ(e[14].value, 2);
    // The output pair comes first, then the controlling pair.
    EXPECT_EQ(e[14].nodes, (std::vector<std::string>{"e", "0", "in", "out"}));
    EXPECT_EQ(e[15].value, 2001);
    EXPECT_TRUE(e[0].hasAc);
    // A source without an AC value reads as not driven, which keeps the sense source inside X1
    // from competing with V1 as the input.
    EXPECT_FALSE(e[4].hasAc);
}

// An include is read from the folder of the file that includes it, and a
// message about its lines names it.
TEST(Netlist, IncludesAreReadBesideTheIncludingFile) {
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("koru-include-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "lib");
    // Each stream is a temporary, so its file is flushed and closed at the end of the statement,
    // before the reader opens it. The inner include names more.lib without a folder and is found
    // only if the search starts in lib.
    std::ofstream(dir / "lib" / "parts.lib") << "* parts\n.include more.lib\n.subckt div a b\nR1 a m {rtop}\nR2 m b 1k\n.ends\n";
    std::ofstream(dir / "lib" / "more.lib") << ".param rtop=3k\n";
    std::ofstream(dir / "top.cir") << "top\n.include lib/parts.lib\nV1 in 0 AC 1\nX1 in 0 div\n";
    std::ofstream(dir / "bad.lib") << "R9 a b {nothing}\n";
    std::ofstream(dir / "bad.cir") << "bad\n.include bad.lib\n";
    const Netlist net = readNetlistFile(dir / "top.cir");
    // V1 and the two resistors of div.
    ASSERT_EQ(net.elements.size(), 3u);
    EXPECT_EQ(net.elements[1].value, 3000);
    // An element from a subcircuit reports the file and line of its definition, not those of the X
    // line that placed it.
    EXPECT_EQ(net.elements[1].file, (dir / "lib" / "parts.lib").string());
    EXPECT_EQ(net.elements[1].line, 4);
    try {
        readNetlistFile(dir / "bad.cir");
        // Without this line a netlist that is wrongly accepted would let the test pass, as no
        // check would run.
        ADD_FAILURE() << "accepted";
    } catch (const NetlistError& e) {
        EXPECT_EQ(std::string(e.what()).rfind((dir / "bad.lib").string() + " line 1: the value {nothing} of R9", 0), 0u) << e.what();
    }
    std::filesystem::remove_all(dir);
}

// The table letters of SPICE's controlled sources, the values of the
// sources and the opamp.lib amplifiers as the importer writes them.
TEST(Import, ControlledSourcesAndAmplifiersInTheElementTable) {
    // KORU_EXAMPLES must be a string literal, since it is joined with its neighbours when the code
    // is compiled.
    const ImportedCircuit c = test::importText(
        "table\n"
        ".include " KORU_EXAMPLES "/opamp.lib\n"
        "I1 0 in AC 1\n"
        "R1 in 0 1k\n"
        "Vs in s 0\n"
        "E1 e 0 s 0 2\n"
        "G1 0 g e 0 1m\n"
        "R2 g 0 1k\n"
        "H1 h 0 Vs 100\n"
        "F1 0 h Vs 2\n"
        "R3 h 0 1k\n"
        "R4 s 0 1k\n"
        "X1 g m out OPAMP_IDEAL\n"
        "R5 out m 1k\n"
        "R6 m 0 1k\n"
        "X2 out 0 buf OPAMP_1P A0=1e4\n",
        "out");
    std::vector<std::string> names;
    for (const ElementRecord& r : c.function.elements) names.push_back(r.name);
    // The table marks the source types by a letter put before the name: S for E, Y for G and T for
    // H, while F keeps its name. In a flattened name the letter comes before the whole path, as in
    // "SE.X2.E1".
    EXPECT_EQ(names, (std::vector<std::string>{"I1", "R1", "VS", "SE1", "YG1", "R2", "TH1",
                                               "F1", "R3", "R4", "O.X1", "R5", "R6", "YG.X2.G1", "YG.X2.G2",
                                               "C.X2.C1", "SE.X2.E1", "R.X2.RE", "YG.X2.G3", "R.X2.RP",
                                               "YG.X2.G4", "R.X2.RN", "YG.X2.G5"}));
    const auto& r = c.function.elements;
    EXPECT_EQ(r[0].value, 1.0f);   // the input
    EXPECT_EQ(r[2].value, 0.0f);   // a sense source
    // A source controlled by a current holds the name of its sense source in the code field, in
    // upper case.
    EXPECT_EQ(r[6].code, "VS");
    EXPECT_EQ(r[10].code, "IDEAL");
    EXPECT_EQ(r[16].value, 1e4f);  // A0 as the gain of the output stage
    // I1 is the input because it alone has an AC value; Vs is a voltage source too, but only
    // measures a current.
    EXPECT_EQ(c.inputElement, 0);
    // The matrix has one row for each node and those that extraUnknowns reports for each element.
    // The sum is formed from the table, so it follows the inner nodes the amplifiers bring along.
    int rows = c.table.nodeCount();
    for (const ElementRecord& e : r) rows += extraUnknowns(e);
    EXPECT_EQ(c.matrix.matrixSize, rows);
}

struct BadNetlist {
    // Also the source of the test's name, so two entries must still differ after their punctuation
    // has become underscores.
    const char* what;
    const char* text;
    // One node name, or two joined by a comma for a voltage between nodes, as in "out,ref".
    const char* output;
    const char* message;  // a part of the error message
};

const BadNetlist kBadNetlists[] = {
    {"unknown element", "t\nV1 in 0 AC 1\nR1 in out 1k\nQ1 out 0 0 npn\n", "out",
     "bad.cir line 4: unknown element Q1"},
    {"value that does not parse", "t\nV1 in 0 AC 1\nR1 in out 1k5\n", "out",
     "bad.cir line 3: the value \"1k5\" of R1 does not parse"},
    {"value on a continuation line", "t\nV1 in 0 AC 1\nC1 in 0\n+ ten\n", "in",
     "bad.cir line 4: the value \"ten\" of C1 does not parse"},
    {"missing value", "t\nV1 in 0 AC 1\nR1 in out\n", "out", "bad.cir line 3: R1 has no value"},
    {"floating node", "t\nV1 in 0 AC 1\nR1 in out 1k\nR2 out 0 1k\nC1 x y 1n\n", "out",
     "bad.cir line 5: node \"x\" is floating"},
    {"input current source on one node", "t\nI1 in in AC 1\nR1 in 0 1k\n", "in",
     "bad.cir line 2: both nodes of the input source I1 are \"in\""},
    {"amplifier input on nothing else", "t\nV1 in 0 AC 1\nR1 in out 1k\nO1 p out out\n", "out",
     "bad.cir line 4: node \"p\" is floating"},
    {"missing input source", "t\nR1 in out 1k\nR2 out 0 1k\n.end\n", "out",
     "bad.cir line 4: the netlist ends without an input source"},
    {"missing output node", "t\nV1 in 0 AC 1\nR1 in out 1k\nR2 out 0 1k\n", "outx",
     "bad.cir line 4: the netlist ends without the output node \"outx\""},
    {"second output node missing", "t\nV1 in 0 AC 1\nR1 in out 1k\nR2 out 0 1k\n", "out,ref",
     "without the output node \"ref\""},
    {"singular at every frequency", "t\nV1 in 0 AC 1\nR1 in 0 1k\nO1 in 0 out\nR2 out 0 1k\n", "out",
     "bad.cir line 4: the circuit's matrix is singular at every frequency: the voltage of node \"out\" "
     "and the output current of O1 (line 4) are not determined"},
    {"amplifier outputs tied together",
     "t\nV1 in 0 AC 1\nR1 in a 1k\nR2 a out 1k\nO1 0 a out\nR3 in b 1k\nR4 b out 1k\nO2 0 b out\n", "out",
     "the output current of O1 (line 5) and the output current of O2 (line 8) are not determined"},
    {"output independent of the input", "t\nV1 in 0 AC 1\nR1 in 0 1k\nR2 out 0 1k\n", "out",
     "bad.cir: the output \"out\" does not depend on the input source"},
    {"second source", "t\nV1 in 0 AC 1\nV2 in2 0 AC 1\nR1 in in2 1k\n", "in", "bad.cir line 3: a second source V2"},
    {"source on one node", "t\nV1 in in AC 1\nR1 in 0 1k\n", "in", "bad.cir line 2: both nodes of the source V1"},
    {"amplifier output on the reference", "t\nV1 in 0\nR1 in a 1k\nO1 a x 0\nR2 x 0 1\n", "a",
     "bad.cir line 4: the output of the amplifier O1 is the reference node"},
    {"resistor of 0 ohm", "t\nV1 in 0\nR1 in out 0\nR2 out 0 1k\n", "out", "bad.cir line 3: the resistor R1 has the value 0"},
    {"an unknown subcircuit", "t\nV1 in 0\n.subckt amp a b\nR1 a b 1k\n.ends\nX1 in 0 amq\n", "in",
     "bad.cir line 6: unknown subcircuit amq in X1 (defined: amp)"},
    {"a model amplifier", "t\nV1 in 0\nO1 a b c LM741\n", "c", "bad.cir line 3: \"LM741\" after the nodes of O1"},
    {"duplicate name", "t\nV1 in 0\nR1 in out 1k\nr1 out 0 1k\n", "out",
     "bad.cir line 4: the element name R1 is used a second time (first on line 3)"},
    {"continuation first", "t\n+ R1 a b 1k\n", "a", "bad.cir line 2: a continuation line (+) with no statement"},
    {"same output nodes", "t\nV1 in 0\nR1 in out 1k\nR2 out 0 1k\n", "out,out", "the two output nodes are the same node"},
    {"value beyond single precision", "t\nV1 in 0\nR1 in out 1e40\nR2 out 0 1k\n", "out",
     "bad.cir line 3: the value 1e+40 of R1 is outside the range of single precision"},
    {"empty netlist", "", "out", "bad.cir: the netlist is empty"},
    {"unknown parameter", "t\nV1 in 0 AC 1\nR1 in 0 {2*rx}\n", "in",
     "bad.cir line 3: the value {2*rx} of R1: unknown parameter rx\n  2*rx\n    ^"},
    {"expression that does not end", "t\n.param a={2*}\nV1 in 0 AC 1\nR1 in 0 1k\n", "in",
     "bad.cir line 2: the parameter a {2*}: expected a value at the end"},
    {"division by zero in a parameter", "t\n.param z=0 a={1/z}\nV1 in 0 AC 1\nR1 in 0 {a}\n", "in",
     "bad.cir line 2: the parameter a {1/z}: division by zero"},
    {"parameters that refer to each other", "t\n.param a={b} b={a}\nV1 in 0 AC 1\nR1 in 0 {a}\n", "in",
     "bad.cir line 2: the parameters a and b refer to each other (a cycle has no value)"},
    {"a cycle of three parameters", "t\n.param a={2*b}\n.param b={c+1} c={a}\nV1 in 0 AC 1\nR1 in 0 {a}\n", "in",
     "bad.cir line 2: the parameters a, b and c refer to each other"},
    {"a parameter that refers to itself", "t\n.param a={a+1}\nV1 in 0 AC 1\nR1 in 0 {a}\n", "in",
     "bad.cir line 2: the parameter a refers to itself"},
    {"parameter the subcircuit does not have", "t\n.subckt amp a b params: G=1\nR1 a b {G}\n.ends\nV1 in 0 AC 1\nX1 in 0 amp Q=2\n", "in",
     "bad.cir line 6: the subcircuit amp has no parameter q (X1)"},
    {"instance with the wrong node count", "t\n.subckt amp a b\nR1 a b 1k\n.ends\nV1 in 0 AC 1\nX1 in 0 x amp\n", "in",
     "bad.cir line 6: X1 connects 3 nodes, the subcircuit amp has 2 ports"},
    {"subcircuit without .ends", "t\nV1 in 0 AC 1\n.subckt amp a b\nR1 a b 1k\n", "in",
     "bad.cir line 3: the subcircuit amp has no .ends"},
    {"subcircuit defined twice", "t\n.subckt amp a b\nR1 a b 1k\n.ends\n.subckt AMP a b\nR1 a b 1k\n.ends\n", "in",
     "bad.cir line 5: the subcircuit AMP is defined a second time (first in bad.cir line 2)"},
    {"subcircuit that contains itself", "t\n.subckt loop a\nXr a loop\n.ends\nV1 in 0 AC 1\nR1 in 0 1k\nX1 in loop\n", "in",
     "XR: the subcircuit loop contains itself"},
    {"error inside an instance", "t\n.subckt amp a b\nR1 a b {rz}\n.ends\nV1 in 0 AC 1\nX1 in 0 amp\n", "in",
     "bad.cir line 3: the value {rz} of R.X1.R1: unknown parameter rz (in X1, bad.cir line 6)\n  rz\n  ^"},
    {"library section", "t\n.lib models.lib opamps\nV1 in 0 AC 1\n", "in",
     "bad.cir line 2: the command .lib is not supported: .include the library file"},
    {"include that cannot be read", "t\n.include nothere.lib\nV1 in 0 AC 1\n", "in",
     "bad.cir line 2: the included file nothere.lib cannot be read"},
    {"current control by no source", "t\nV1 in 0 AC 1\nR1 in 0 1k\nF1 0 in VX 2\n", "in",
     "bad.cir line 4: F1 is controlled by the current of VX, which is no V element of the netlist"},
    {"coupling of no inductor", "t\nV1 in 0 AC 1\nR1 in 0 1k\nL1 in 0 1m\nK1 L1 R1 0.5\n", "in",
     "bad.cir line 5: K1 couples two inductors"},
    {"coupling of a missing inductor", "t\nV1 in 0 AC 1\nR1 in 0 1k\nL1 in 0 1m\nK1 L1 L2 0.5\n", "in",
     "bad.cir line 5: K1 couples L2, which is no inductor of the netlist"},
    {"coupling above 1", "t\nV1 in 0 AC 1\nR1 in 0 1k\nL1 in 0 1m\nL2 in 0 1m\nK1 L1 L2 1.5\n", "in",
     "bad.cir line 6: the coupling of K1 must lie in 0 < |k| <= 1"},
    {"nonlinear controlled source", "t\nV1 in 0 AC 1\nR1 in 0 1k\nE1 out 0 poly(1) in 0 0 1\nR2 out 0 1k\n", "out",
     "bad.cir line 4: \"poly\" in E1: only the linear controlled source is known"},
    {"no source with an AC value", "t\nV1 in 0 DC 1\nV2 a 0 DC 2\nR1 in a 1k\n", "in",
     "bad.cir line 2: no source has an AC value, so none is the input"},
    {"controlled-source input on nothing else", "t\nV1 in 0 AC 1\nR1 in 0 1k\nE1 out 0 p 0 2\nR2 out 0 1k\n", "out",
     "bad.cir line 4: node \"p\" is floating"},
    {"loop of voltage sources", "t\nV1 in 0 AC 1\nE1 in 0 in 0 2\nR1 in 0 1k\n", "in",
     "the current of V1 (line 2, nodes \"in\" and \"0\") and the current of E1 (line 3, nodes \"in\" and \"0\") are not determined"},
    {"node fed by current sources only", "t\nI1 0 a AC 1\nI2 a b 0\nR1 b 0 1k\n", "b",
     "is singular at every frequency: the voltage of node \"a\" is not determined"},
    {"subcircuit port named twice", "t\n.subckt half a A b\nR1 a b 1k\n.ends\nV1 in 0 AC 1\nX1 in out 0 half\nC1 out 0 1u\n",
     "out", "bad.cir line 2: the port A of half is named twice"},
    {"control character in a name", "t\nV1 in 0 AC 1\nR1 in out 1k\nR2 out 0 1k\nC1 x\x1b[2J y 1n\n", "out",
     "bad.cir line 5: a control character (\\x1B) in \"C1 x\\x1B[2J y 1n\": names and values are printable text"},
    {"control character in an element name", "t\nV1 in 0 AC 1\nR\x1b[31m in out 1k\nC1 out 0 1n\n", "out",
     "bad.cir line 3: a control character (\\x1B)"},
    {"control character in the title", "t\x07\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1n\n", "out",
     "bad.cir line 1: the title \"t\\x07\" holds a control character"},
    {"a C1 control byte is shown as a byte", "t\nV1 in 0 AC 1\nR1 in out 1k\nQ\x9b" "2J out 0 1n\n", "out",
     "bad.cir line 4: unknown element Q\\x9B2J"},
};

// gtest finds this function through the namespace of BadNetlist, so it must stay in the same one.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BadNetlist& b, std::ostream* os) { *os << b.what; }

class NetlistRefused : public ::testing::TestWithParam<BadNetlist> {};

TEST_P(NetlistRefused, WithTheLineAndTheItem) {
    try {
        // No normalizing frequency is passed. The file name must be "bad.cir", as the expected
        // messages begin with it.
        test::importText(GetParam().text, GetParam().output, std::nullopt, "bad.cir");
        ADD_FAILURE() << "accepted";
    } catch (const NetlistError& e) {
        // Only a part of the message is compared, so an entry can leave out the wording it does
        // not care about. An exception of another type is not caught here and fails the test.
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos)
            << "message: " << e.what();
    }
}

// Each row of the table becomes a test of its own, so one failing message does not hide the
// others.
INSTANTIATE_TEST_SUITE_P(Classes, NetlistRefused, ::testing::ValuesIn(kBadNetlists),
                         [](const auto& param) {
                             std::string name = param.param.what;
                             // gtest allows only letters, digits and underscores in these names:
                             // "subcircuit without .ends" becomes "subcircuit_without__ends". The
                             // cast is needed because isalnum is undefined for negative char
                             // values.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace koru
