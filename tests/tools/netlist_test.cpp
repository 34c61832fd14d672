// The netlist reader and the import's refusals: every class of error names
// the file and, where there is one, the line.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "import_support.h"
#include "tools/import/netlist.h"
#include "common/number_scan.h"

namespace koru {
namespace {

TEST(SpiceValue, NumbersWithScaleSuffixesAndUnits) {
    const std::pair<const char*, double> cases[] = {
        {"4.7k", 4700},     {"10meg", 1e7},    {"10MEG", 1e7},   {"2.2uF", 2.2e-6},
        {"1e-9", 1e-9},     {".5", 0.5},       {"-3", -3},       {"+3", 3},
        {"1F", 1e-15},      {"100mH", 0.1},    {"3Ohm", 3},      {"1e3k", 1e6},
        {"22p", 22e-12},    {"1n", 1e-9},      {"2G", 2e9},      {"1T", 1e12},
        {"1mil", 25.4e-6},  {"5.", 5},         {"1E+2", 100},    {"15.915k", 15915},
    };
    for (const auto& [text, value] : cases) {
        const auto got = parseSpiceValue(text);
        ASSERT_TRUE(got) << text;
        EXPECT_NEAR(*got, value, 1e-15 * std::fabs(value)) << text;
    }
    for (const char* bad : {"", "k", "1k5", "1.2.3", "abc", "1e", "--1", "1e400", "+", ".", "1,5", "{R}", "1-2"})
        EXPECT_FALSE(parseSpiceValue(bad)) << bad;
}

TEST(Netlist, TitleCommentsContinuationAndEnd) {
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
    EXPECT_EQ(v.name, "V1");
    EXPECT_EQ(v.nodes, (std::vector<std::string>{"in", "0"}));
    EXPECT_TRUE(v.hasAc);
    EXPECT_EQ(v.acMagnitude, 1);
    const NetlistElement& r = net.elements[1];
    EXPECT_EQ(r.nodes, (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(r.value, 4700);
    EXPECT_EQ(r.line, 4);
    EXPECT_EQ(r.valueLine, 5);
    EXPECT_EQ(net.elements[2].name, "C1");
    EXPECT_EQ(net.elements[2].nodes[1], "0");
    EXPECT_DOUBLE_EQ(net.elements[3].value, 1e-3);
    EXPECT_DOUBLE_EQ(net.elements[4].value, 2e3);
    const NetlistElement& o = net.elements[5];
    EXPECT_EQ(o.name, "OAMP");
    EXPECT_EQ(o.code, "IDEAL");
    EXPECT_EQ(o.nodes, (std::vector<std::string>{"x", "out", "y"}));
    EXPECT_EQ(parseNetlist("T\n.title Another name\nR1 a 0 1\n", "t").title, "Another name");
    EXPECT_EQ(parseNetlist("\xEF\xBB\xBFTitle\rR1 a 0 1\r", "t").title, "Title");  // BOM, CR alone
}

// The element table: netlist order, names in upper case, nodes numbered by
// first appearance (whatever the netlist calls them), C and L normalized to
// wo = 2 pi f0, V of value 1, O of value 0 with code IDEAL.
TEST(Netlist, AByteOrderMarkIsNoPartOfTheTitle) {
    const Netlist net = parseNetlist("\xEF\xBB\xBFRC\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\n.end\n", "rc.cir");
    EXPECT_EQ(net.title, "RC");
}

TEST(Import, ElementTableAndNodeNumbers) {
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
    EXPECT_EQ(nf.nodeCount, 4);
    EXPECT_EQ(c.nodeNames, (std::vector<std::string>{"0", "7", "3", "12", "5"}));
    ASSERT_EQ(nf.elements.size(), 6u);
    EXPECT_EQ(nf.elements[0].nodes, (std::array<int16_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(nf.elements[3].nodes, (std::array<int16_t, 4>{2, 3, 0, 0}));
    EXPECT_EQ(nf.elements[4].nodes, (std::array<int16_t, 4>{3, 4, 4, 0}));
    EXPECT_EQ(nf.elements[4].code, "IDEAL");
    EXPECT_EQ(nf.elements[4].value, 0.0f);
    EXPECT_EQ(nf.elements[0].value, 1.0f);
    EXPECT_EQ(nf.elements[1].value, 1000.0f);
    const double w0 = 2 * std::numbers::pi * 1000;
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
    EXPECT_EQ(raw.function.params[BlockEntry::FrequencyMode], 0.0f);
    EXPECT_EQ(raw.function.params[BlockEntry::NormalizingFrequency], 1.0f);
    EXPECT_EQ(raw.function.elements[2].value, 1e-6f);
}

struct BadNetlist {
    const char* what;
    const char* text;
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
    {"control character in a name", "t\nV1 in 0 AC 1\nR1 in out 1k\nR2 out 0 1k\nC1 x\x1b[2J y 1n\n", "out",
     "bad.cir line 5: node \"x\\x1B[2j\" is floating"},
};

void PrintTo(const BadNetlist& b, std::ostream* os) { *os << b.what; }

class NetlistRefused : public ::testing::TestWithParam<BadNetlist> {};

TEST_P(NetlistRefused, WithTheLineAndTheItem) {
    try {
        test::importText(GetParam().text, GetParam().output, std::nullopt, "bad.cir");
        ADD_FAILURE() << "accepted";
    } catch (const NetlistError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos)
            << "message: " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, NetlistRefused, ::testing::ValuesIn(kBadNetlists),
                         [](const auto& param) {
                             std::string name = param.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace koru
