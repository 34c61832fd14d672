#include "common/network_function.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "common/data_items.h"
#include "platform/dos_files.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// A second-order band-pass with a small element table and values in every
// block entry that no program interprets.
NetworkFunction sampleModel() {
    NetworkFunction f;
    f.elementCount = 3;
    f.nodeCount = 2;
    f.elements = {
        {"R1", 1000.0f, {1, 2, 0, 0}, ""},
        {"C1", 1e-7f, {2, 0, 0, 0}, ""},
        {"OP1", 1.0f, {2, 0, 1, 0}, "IDEAL"},
    };
    f.title = "BAND PASS, 2ND ORDER";
    f.sourceFile = "BP2.CIR";
    for (int i = kFirstStoredEntry; i <= kLastStoredEntry; ++i) f.params[i] = 0.25f * static_cast<float>(i) + 0.1f;
    // These four must come after the loop, which fills entries 8 and 9 too: left at 2.1 and 2.35
    // they would not match the coefficients and roots below.
    f.params[BlockEntry::FrequencyMode] = 1;
    f.params[BlockEntry::NormalizingFrequency] = 1000;
    // Degree 1 means 2 coefficients and 1 zero, degree 2 means 3 coefficients and 2 poles; the
    // writer refuses a model whose lists have other sizes.
    f.params[BlockEntry::NumeratorDegree] = 1;
    f.params[BlockEntry::DenominatorDegree] = 2;
    f.numerator = {0, 0.1};
    f.denominator = {1, 0.1, 1};
    f.zeros = {{0, 0}};
    f.poles = {{-0.05, 0.99874921777190895}, {-0.05, -0.99874921777190895}};
    return f;
}

// Compares numbers exactly, so a value that loses a bit on its way through the text fails. The
// ASSERT on the sizes keeps the loop inside both lists; it leaves this helper, not the calling
// test.
void expectSameModel(const NetworkFunction& a, const NetworkFunction& b) {
    EXPECT_EQ(a.elementCount, b.elementCount);
    EXPECT_EQ(a.nodeCount, b.nodeCount);
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (size_t e = 0; e < a.elements.size(); ++e) {
        EXPECT_EQ(a.elements[e].name, b.elements[e].name);
        EXPECT_EQ(a.elements[e].value, b.elements[e].value);
        EXPECT_EQ(a.elements[e].nodes, b.elements[e].nodes);
        EXPECT_EQ(a.elements[e].code, b.elements[e].code);
    }
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.sourceFile, b.sourceFile);
    for (int i = kFirstStoredEntry; i <= kLastStoredEntry; ++i) EXPECT_EQ(a.params[i], b.params[i]) << "entry " << i;
    EXPECT_EQ(a.numerator, b.numerator);
    EXPECT_EQ(a.denominator, b.denominator);
    EXPECT_EQ(a.zeros, b.zeros);
    EXPECT_EQ(a.poles, b.poles);
}

std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        // Without this break, npos + 2 would wrap round to 1 and the loop would start again near
        // the front.
        if (end == std::string::npos) break;
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Catches DataFileError alone, so an exception of another type escapes and fails the test. The
// text for no error differs from the messages expected, so a call that wrongly succeeds shows up
// in the comparison.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DataFileError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(NetworkFunctionFile, WritesTheLayoutAndReadsItBack) {
    const NetworkFunction model = sampleModel();
    const std::string bytes = writeNetworkFunction(model);
    const std::vector<std::string> lines = linesOf(bytes);
    // 1 + 3 elements + title + 50 entries + 2 + 3 coefficients + 1 zero + 2 poles.
    ASSERT_EQ(lines.size(), 1u + 3 + 1 + 50 + 5 + 3);
    EXPECT_EQ(lines[0], "3,2");
    EXPECT_EQ(lines[1], "\"R1\",1000,1,2,0,0,\"\"");
    EXPECT_EQ(lines[3], "\"OP1\",1,2,0,1,0,\"IDEAL\"");
    EXPECT_EQ(lines[4], "\"BAND PASS, 2ND ORDER\",\"BP2.CIR\"");
    EXPECT_EQ(lines[5], "1");       // entry 1
    EXPECT_EQ(lines[6], "1000");    // entry 2
    // Entry n stands at index n + 4, after the counts, three elements and the title. For entry 3
    // the model holds 0.25 * 3 + 0.1 = 0.85, written without the leading zero.
    EXPECT_EQ(lines[7], ".85");     // entry 3
    EXPECT_EQ(lines[55], "0");      // numerator, s^0
    EXPECT_EQ(lines[56], ".1");
    EXPECT_EQ(lines[60], "0,0");    // the zero
    EXPECT_EQ(lines[61], "-.05,.998749217771909");

    const NetworkFunction back = readNetworkFunction(bytes, "DATAFILE.DAT");
    expectSameModel(back, model);
    EXPECT_EQ(writeNetworkFunction(back), bytes);
}

// Degree 0 still takes one coefficient on each side but no zero or pole line, which leaves 1 + 1 +
// 50 + 2 = 54 lines, the shortest valid file.
TEST(NetworkFunctionFile, NoElementsAndDegreeZero) {
    NetworkFunction f;
    f.title = "CONSTANT";
    f.params[BlockEntry::NumeratorDegree] = 0;
    f.params[BlockEntry::DenominatorDegree] = 0;
    f.numerator = {-2};
    f.denominator = {1};
    const std::string bytes = writeNetworkFunction(f);
    const std::vector<std::string> lines = linesOf(bytes);
    ASSERT_EQ(lines.size(), 1u + 1 + 50 + 2);
    EXPECT_EQ(lines[0], "0,0");
    EXPECT_EQ(lines[1], "\"CONSTANT\",\"\"");  // the title line follows line 1
    EXPECT_EQ(lines[52], "-2");
    EXPECT_EQ(lines[53], "1");
    expectSameModel(readNetworkFunction(bytes, "X"), f);
}

TEST(NetworkFunctionFile, ReadsFilesWrittenElsewhere) {
    // Other number forms, unquoted texts, LF line ends, blanks, D exponents,
    // degrees given as 2.0000, and text after the last pole.
    std::string bytes = " 1 , 1\n R1 , 1.000000E+03 ,1,0,0,0,\n";
    bytes += "FILTER, NOTES\n";
    for (int i = kFirstStoredEntry; i <= kLastStoredEntry; ++i) {
        bytes += i == 8 ? "0.0000" : i == 9 ? "1.0000D+00" : i == 2 ? "1e3" : "0";
        bytes += "\n";
    }
    // With degrees 0 and 1 the reader takes one numerator coefficient, two denominator
    // coefficients, no zero and one pole, then stops before the extra text.
    bytes += "1\n1.0d0\n.5\n-1,0\nEXTRA LINES\n";
    const NetworkFunction f = readNetworkFunction(bytes, "OTHER.??C");
    ASSERT_EQ(f.elements.size(), 1u);
    EXPECT_EQ(f.elements[0].name, "R1");
    EXPECT_EQ(f.elements[0].value, 1000.0f);
    // The comma that ends the element line makes an empty last item; without it the next line's
    // FILTER would be taken as the code.
    EXPECT_EQ(f.elements[0].code, "");
    EXPECT_EQ(f.title, "FILTER");  // an unquoted name ends at its first comma
    EXPECT_EQ(f.sourceFile, "NOTES");
    EXPECT_EQ(f.params[BlockEntry::NormalizingFrequency], 1000.0f);
    EXPECT_EQ(f.numerator, std::vector<double>({1}));
    EXPECT_EQ(f.denominator, std::vector<double>({1, 0.5}));
    EXPECT_EQ(f.poles, std::vector<Root>({{-1, 0}}));
}

TEST(NetworkFunctionFile, RewriteChangesOnlyTheSettingsAProgramStores) {
    // loopcheck reads, stores entry 11 and its sweep settings, writes.
    NetworkFunction model = sampleModel();
    const std::string before = writeNetworkFunction(model);
    NetworkFunction f = readNetworkFunction(before, "DATAFILE.DAT");
    f.params[BlockEntry::ProgramFlag] = 1;
    f.params[BlockEntry::LoopcheckLinearScale] = 0;
    f.params[BlockEntry::LoopcheckLowerFrequency] = 0.1f;
    f.params[BlockEntry::LoopcheckUpperFrequency] = 10;
    f.params[BlockEntry::LoopcheckPointCount] = 100;
    f.params[BlockEntry::LoopcheckXAxisScale] = 2;
    f.params[BlockEntry::LoopcheckYAxisScale] = 3;
    const std::vector<std::string> a = linesOf(before);
    const std::vector<std::string> b = linesOf(writeNetworkFunction(f));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const int entry = static_cast<int>(i) - 4;  // line 6 holds entry 1 (0-based line 5)
        const bool stored = entry == 11 || (entry >= 24 && entry <= 27) || entry == 32 || entry == 33;
        // Indexes below 5 and above 54 give entry numbers outside 1 to 50, so the count, element,
        // title, coefficient and root lines must stay the same as well.
        if (!stored) {
            EXPECT_EQ(a[i], b[i]) << "line " << i + 1;
        }
    }
}

// A valid file of the sample model whose line `lineNo` (1-based) is replaced.
std::string withLine(int lineNo, const std::string& text) {
    std::vector<std::string> lines = linesOf(writeNetworkFunction(sampleModel()));
    // Counted from 1 to agree with the line numbers in the messages; lineNo must lie in 1 to 63,
    // as 0 would wrap round to a huge index.
    lines[static_cast<size_t>(lineNo - 1)] = text;
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

std::string truncatedTo(int lineCount) {
    std::vector<std::string> lines = linesOf(writeNetworkFunction(sampleModel()));
    std::string out;
    for (int i = 0; i < lineCount; ++i) out += lines[static_cast<size_t>(i)] + "\r\n";
    return out;
}

TEST(NetworkFunctionFile, BadFilesGiveOneClearError) {
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"", "DATAFILE.DAT line 1, item 1: the file ended early: at least 54 more lines were expected"},
        {truncatedTo(2), "DATAFILE.DAT line 3, item 1: the file ended early: at least 55 more lines were "
                         "expected"},
        {truncatedTo(57), "DATAFILE.DAT line 58, item 1: the file ended early: 6 more lines were expected "
                          "(entries 8 and 9 give the degrees 1 and 2)"},
        {truncatedTo(62), "DATAFILE.DAT line 63, item 1: the file ended early: 1 more line was expected "
                          "(entries 8 and 9 give the degrees 1 and 2)"},
        {withLine(61, "0,zero"), "DATAFILE.DAT line 61, item 2: a number was expected, found \"zero\""},
        // A pole line cut short: the items run on into the next line.
        {withLine(62, "-.05"), "DATAFILE.DAT line 64, item 1: the file ended early: 1 more line was "
                               "expected (entries 8 and 9 give the degrees 1 and 2)"},
        {withLine(2, "\"R1\",abc,1,2,0,0,\"\""),
         "DATAFILE.DAT line 2, item 2: a number was expected, found \"abc\""},
        {withLine(57, "1.5.2"), "DATAFILE.DAT line 57, item 1: a number was expected, found \"1.5.2\""},
        {withLine(1, "-3,2"), "DATAFILE.DAT line 1, item 1: the element count -3 is negative"},
        {withLine(1, "3,-2"), "DATAFILE.DAT line 1, item 2: the node count -2 is negative"},
        {withLine(1, "70000,2"),
         "DATAFILE.DAT line 1, item 1: the integer 70000 is outside the range -32768 to 32767"},
        {withLine(13, "-1"),
         "DATAFILE.DAT line 13, item 1: entry 8 (the numerator degree) is -1: a degree must be 0 or more"},
        {withLine(14, "1E+30"),
         "DATAFILE.DAT line 14, item 1: entry 9 (the denominator degree) is 1E+30: a degree must be at "
         "most 32767"},
        {withLine(13, "2000"),
         "DATAFILE.DAT line 64, item 1: the file ended early: 3995 more lines were expected (entries 8 and "
         "9 give the degrees 2000 and 2)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { readNetworkFunction(c.bytes, "DATAFILE.DAT"); }), c.message);
    }
}

// The reader relies on entries 8 and 9 alone to divide the values. Were the third numerator
// coefficient written here, it would be read as the first one of the denominator and shift what
// follows.
TEST(NetworkFunctionFile, RefusesAModelThatWouldNotReadBack) {
    NetworkFunction f = sampleModel();
    f.numerator.push_back(1);
    EXPECT_EQ(errorOf([&] { writeNetworkFunction(f); }),
              "entry 8 asks for 2 numerator coefficients but the model holds 3");
    // A fresh model each time, or the earlier mismatch would be reported again.
    f = sampleModel();
    f.poles.pop_back();
    EXPECT_EQ(errorOf([&] { writeNetworkFunction(f); }), "entry 9 asks for 2 poles but the model holds 1");
    f = sampleModel();
    f.denominator[1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(errorOf([&] { writeNetworkFunction(f); }),
              "denominator coefficient 1 is NaN, which the file cannot hold");
}

TEST(NetworkFunctionFile, DualfnWriteBack) {
    NetworkFunction model = sampleModel();  // n = 1, m = 2
    model.params[BlockEntry::NormalizingFrequency] = 1000;
    const std::vector<double> numerator = {1, 0, 1};  // s^2 + 1
    const std::vector<Root> zeros = {{0, 1}, {0, -1}};
    const NetworkFunction out = writeBackDualfn(model, numerator, zeros);
    EXPECT_EQ(out.params[BlockEntry::ComplementWritten], 1.0f);
    EXPECT_EQ(out.params[BlockEntry::NormalizingFrequency], 1.0f);
    // The degrees read are 1 and 2. The new numerator degree, also 2, comes from the three
    // coefficients passed in.
    EXPECT_EQ(out.params[BlockEntry::FunctionDegree], 2.0f);  // the larger of the degrees read
    EXPECT_EQ(out.params[BlockEntry::NumeratorDegree], 2.0f);
    EXPECT_EQ(out.params[BlockEntry::DenominatorDegree], 2.0f);
    // sampleModel() gives entry 7 the value 1.85, so a block reset to zero would be noticed.
    constexpr int uninterpreted = 7;
    EXPECT_EQ(out.params[uninterpreted], model.params[uninterpreted]);
    EXPECT_EQ(out.title, model.title);
    EXPECT_EQ(out.sourceFile, model.sourceFile);
    EXPECT_EQ(out.numerator, numerator);
    EXPECT_EQ(out.denominator, model.denominator);
    EXPECT_EQ(out.zeros, zeros);
    EXPECT_EQ(out.poles, model.poles);

    const std::string bytes = writeNetworkFunction(out);
    const std::vector<std::string> lines = linesOf(bytes);
    EXPECT_EQ(lines[0], "0,0");
    EXPECT_EQ(lines[1], "\"BAND PASS, 2ND ORDER\",\"BP2.CIR\"");
    ASSERT_EQ(lines.size(), 1u + 1 + 50 + 3 + 3 + 2 + 2);
    const NetworkFunction back = readNetworkFunction(bytes, "DATAFILE.DAT");
    EXPECT_TRUE(back.elements.empty());
    EXPECT_EQ(back.numerator, numerator);
    EXPECT_EQ(back.zeros, zeros);
}

// A temporary folder mapped to drive T: for the DOS-path wrappers.
class TempDrive : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/koru_nf_XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array. A
        // failure here makes gtest skip the test body.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        files.mapDrive('T', dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    DosFiles files;
};

TEST_F(TempDrive, ReadsAndWritesThroughDosPaths) {
    std::string error;
    ASSERT_TRUE(writeNetworkFunction(files, "T:\\DATAFILE.DAT", sampleModel(), &error)) << error;
    EXPECT_TRUE(fs::exists(dir / "DATAFILE.DAT"));
    // Another case and no backslash must still lead to the file written above.
    expectSameModel(readNetworkFunction(files, "t:datafile.dat"), sampleModel());
}

TEST_F(TempDrive, MissingFileIsNamed) {
    const std::string msg = errorOf([&] { readNetworkFunction(files, "T:DATAFILE.DAT"); });
    // rfind with position 0 tests for a prefix; what follows "looked for" is left open.
    EXPECT_EQ(msg.rfind("T:DATAFILE.DAT was not found (looked for ", 0), 0u) << msg;
}

TEST_F(TempDrive, FailedWriteKeepsTheOldFile) {
    ASSERT_TRUE(writeNetworkFunction(files, "T:DATAFILE.DAT", sampleModel()));
    const std::string old = *files.read("T:DATAFILE.DAT");
    NetworkFunction changed = sampleModel();
    changed.title = "CHANGED";
    files.setFailWrites(true);
    std::string error;
    EXPECT_FALSE(writeNetworkFunction(files, "T:DATAFILE.DAT", changed, &error));
    EXPECT_EQ(error.rfind("T:DATAFILE.DAT was not written: ", 0), 0u) << error;
    // Switched off so that the second refusal below comes from the model and not from the
    // simulated write error.
    files.setFailWrites(false);
    EXPECT_EQ(*files.read("T:DATAFILE.DAT"), old);

    // A model that cannot be written leaves the file alone too.
    changed.zeros.clear();
    // Unlike the overload that returns bytes, this one reports a bad model by false and a message
    // instead of an exception.
    EXPECT_FALSE(writeNetworkFunction(files, "T:DATAFILE.DAT", changed, &error));
    EXPECT_EQ(error, "T:DATAFILE.DAT was not written: entry 8 asks for 1 zeros but the model holds 0");
    EXPECT_EQ(*files.read("T:DATAFILE.DAT"), old);
}

}  // namespace
}  // namespace koru
