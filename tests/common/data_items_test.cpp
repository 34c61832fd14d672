/*
 * Checks the reading and writing of data files made of comma-separated items on lines. ItemReader
 * hands out items strictly in file order, so the calls in a test follow the bytes one by one, and
 * each call names the type it expects. It keeps count of line and item as it goes, and the error
 * tests compare whole messages that carry this position. ItemWriter builds the same format in
 * memory, and its last tests feed the bytes back to a reader to show that the two agree.
 */
#include "common/data_items.h"

#include <functional>

#include <gtest/gtest.h>

namespace koru {
namespace {

// Only DataFileError is caught; any other exception passes through and fails the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DataFileError& e) {
        // The text is copied into the returned string before the exception object ends with the
        // handler.
        return e.what();
    }
    // A text that no message equals, so a call that fails to throw shows up as a mismatch.
    return "(no error)";
}

TEST(ItemReader, ReadingRules) {
    ItemReader r(
        "  \"R1, load\" , 1000,1,  2 ,0,0,\"\"\r\n"
        "plain text  ,  more text\r\n"
        "\r\n"
        "   \r\n"
        ".5,-2.5E3,1d-2,+7,5.,1E+2\n"
        "1.5D+300\r"
        "x,\n",
        "T.DAT");
    // The comma inside the quotes belongs to the text, and the blanks outside them are dropped.
    EXPECT_EQ(r.readText(), "R1, load");
    EXPECT_EQ(r.readSingle(), 1000.0f);
    EXPECT_EQ(r.readInteger(), 1);
    EXPECT_EQ(r.readInteger(), 2);
    EXPECT_EQ(r.readInteger(), 0);
    EXPECT_EQ(r.readInteger(), 0);
    // A quoted empty text is an item of its own and takes its place in the order.
    EXPECT_EQ(r.readText(), "");
    EXPECT_EQ(r.readText(), "plain text");
    EXPECT_EQ(r.readText(), "more text");
    // Empty lines before an item are skipped.
    EXPECT_EQ(r.readSingle(), 0.5f);
    EXPECT_EQ(r.line(), 5);
    EXPECT_EQ(r.readSingle(), -2500.0f);
    // D or d marks an exponent just as E does, so 1d-2 is 0.01.
    EXPECT_EQ(r.readDouble(), 0.01);
    EXPECT_EQ(r.readSingle(), 7.0f);
    EXPECT_EQ(r.readSingle(), 5.0f);
    EXPECT_EQ(r.readSingle(), 100.0f);
    // This line ends in a lone carriage return, which counts as a line end like the other two
    // forms.
    EXPECT_EQ(r.readDouble(), 1.5e300);
    EXPECT_EQ(r.readText(), "x");
    // A line ending in a comma ends with an empty item.
    EXPECT_EQ(r.readText(), "");
    EXPECT_TRUE(r.atEnd());
}

TEST(ItemReader, UnquotedTextEndsAtItsFirstComma) {
    ItemReader r("FILTER, 3RD ORDER,\"NEXT\"\r\n", "T.DAT");
    EXPECT_EQ(r.readText(), "FILTER");
    EXPECT_EQ(r.readText(), "3RD ORDER");
    EXPECT_EQ(r.readText(), "NEXT");
}

TEST(ItemReader, NumbersReadAtTheirPrecision) {
    ItemReader r("0.1,0.1,1e-50,2.5,3.5,-2.5\r\n", "T.DAT");
    // The same digits are read at two precisions. A double taken by way of a single would be
    // 0.10000000149 and fail the next line.
    EXPECT_EQ(r.readSingle(), 0.1f);
    EXPECT_EQ(r.readDouble(), 0.1);
    EXPECT_EQ(r.readSingle(), 0.0f);  // below the range: 0
    EXPECT_EQ(r.readInteger(), 2);    // halves to even
    EXPECT_EQ(r.readInteger(), 4);
    EXPECT_EQ(r.readInteger(), -2);
}

TEST(ItemReader, ErrorsNameFileLineAndItem) {
    const struct {
        const char* bytes;
        int reads;  // singles read before the failing one
        const char* message;
    } cases[] = {
        {"1,2\r\nabc,4\r\n", 2, "T.DAT line 2, item 1: a number was expected, found \"abc\""},
        {"1,,3\r\n", 1, "T.DAT line 1, item 2: a number was expected, found an empty item"},
        {"12abc\r\n", 0, "T.DAT line 1, item 1: a number was expected, found \"12abc\""},
        {"1 2\r\n", 0, "T.DAT line 1, item 1: a number was expected, found \"1 2\""},
        {"1E\r\n", 0, "T.DAT line 1, item 1: a number was expected, found \"1E\""},
        {"-\r\n", 0, "T.DAT line 1, item 1: a number was expected, found \"-\""},
        {"\"7\"\r\n", 0, "T.DAT line 1, item 1: a number was expected, found the text \"7\""},
        {"1E39\r\n", 0, "T.DAT line 1, item 1: the number 1E39 is too large for single precision"},
        {"5\r\n", 1, "T.DAT line 2, item 1: the file ended early"},
        {"5", 1, "T.DAT line 1, item 2: the file ended early"},
        // A control character of the file is named, not sent to the terminal.
        {"\x1b[2J\r\n", 0, "T.DAT line 1, item 1: a number was expected, found \"\\x1B[2J\""},
    };
    for (const auto& c : cases) {
        std::string msg = errorOf([&] {
            ItemReader r(c.bytes, "T.DAT");
            for (int i = 0; i < c.reads; ++i) r.readSingle();
            // This is the read meant to throw. If one in the loop threw instead, the message would
            // name an earlier item.
            r.readSingle();
        });
        EXPECT_EQ(msg, c.message) << c.bytes;
    }
}

TEST(ItemReader, ZeroPairLinesAtOnceAndNothingElse) {
    // Only a line of exactly 0,0 is taken whole; any other is read item by
    // item, and the lines are counted the same either way.
    ItemReader r("0,0\r\n0,0\n0,0.5\r\n0,0 \r\n 0,0\r\n0,00\r\n0,0\r\nx\r\n", "T.DAT");
    EXPECT_TRUE(r.readZeroPair());
    EXPECT_TRUE(r.readZeroPair());
    EXPECT_FALSE(r.readZeroPair());
    EXPECT_EQ(r.readSingle(), 0.0f);
    EXPECT_FALSE(r.readZeroPair());  // not at a line's start
    EXPECT_EQ(r.readSingle(), 0.5f);
    for (int line = 4; line <= 6; ++line) {
        EXPECT_FALSE(r.readZeroPair()) << "line " << line;
        EXPECT_EQ(r.readSingle(), 0.0f);
        EXPECT_EQ(r.readSingle(), 0.0f);
        // After a line's last item, line() still gives that line, yet the next readZeroPair
        // already looks at the following one.
        EXPECT_EQ(r.line(), line);
    }
    EXPECT_TRUE(r.readZeroPair());
    EXPECT_EQ(errorOf([&] { r.readSingle(); }), "T.DAT line 8, item 1: a number was expected, found \"x\"");
    // A last line without its line end is read item by item.
    ItemReader last("0,0", "T.DAT");
    EXPECT_FALSE(last.readZeroPair());
}

TEST(ItemReader, TextAndIntegerErrors) {
    EXPECT_EQ(errorOf([] { ItemReader("\"open\r\n", "A.DAT").readText(); }),
              "A.DAT line 1, item 1: the text \"open has no closing quote on its line");
    EXPECT_EQ(errorOf([] { ItemReader("\"ab\"cd,1\r\n", "A.DAT").readText(); }),
              "A.DAT line 1, item 1: a comma or line end was expected after the text \"ab\", "
              "found \"cd\"");
    // Integers are held to 16 bits, so 40000 is refused and not wrapped round.
    EXPECT_EQ(errorOf([] { ItemReader("40000\r\n", "A.DAT").readInteger(); }),
              "A.DAT line 1, item 1: the integer 40000 is outside the range -32768 to 32767");
    EXPECT_EQ(errorOf([] { ItemReader("1D999\r\n", "A.DAT").readDouble(); }),
              "A.DAT line 1, item 1: the number 1D999 is too large for double precision");
}

TEST(ItemReader, EndedEarlySaysHowMuchWasExpected) {
    EXPECT_EQ(errorOf([] {
                  ItemReader r("1\r\n", "DATAFILE.DAT");
                  r.readSingle();
                  // expectLines reads nothing; it only adds to the message should the file end too
                  // soon. The second case passes true for "at least" and gets the singular "line"
                  // for 1.
                  r.expectLines(12);
                  r.readSingle();
              }),
              "DATAFILE.DAT line 2, item 1: the file ended early: 12 more lines were expected");
    EXPECT_EQ(errorOf([] {
                  ItemReader r("", "DATAFILE.DAT");
                  r.expectLines(1, true);
                  r.readSingle();
              }),
              "DATAFILE.DAT line 1, item 1: the file ended early: at least 1 more line was "
              "expected");
}

// Texts are always quoted, even when empty, and numbers never are. A whole single has no decimal
// point, and the zero before the point is dropped, so -0.5 becomes -.5. Commas stand between items
// only, so the first item after endLine has none before it.
TEST(ItemWriter, WritingRules) {
    ItemWriter w;
    w.writeText("R1");
    w.writeSingle(1000.0f);
    w.writeInteger(1);
    w.writeInteger(2);
    w.writeInteger(0);
    w.writeInteger(0);
    w.writeText("");
    w.endLine();
    w.writeDouble(-0.5);
    w.endLine();
    EXPECT_EQ(w.bytes(), "\"R1\",1000,1,2,0,0,\"\"\r\n-.5\r\n");
}

// Double quotes become single ones, and CR and LF become a blank each, hence two blanks before
// "now". The comma may stay, as it lies inside the quotes. The change is one way: reading back
// gives the altered text.
TEST(ItemWriter, QuotesAndLineEndsInTextCannotBreakTheFile) {
    ItemWriter w;
    w.writeText("say \"hi\", twice\r\nnow");
    w.writeText("next");
    w.endLine();
    EXPECT_EQ(w.bytes(), "\"say 'hi', twice  now\",\"next\"\r\n");
    ItemReader r(w.bytes(), "T.DAT");
    EXPECT_EQ(r.readText(), "say 'hi', twice  now");
    EXPECT_EQ(r.readText(), "next");
    EXPECT_TRUE(r.atEnd());
}

// Compared without tolerance, so the writer has to give enough digits: 1/3 can need up to 9
// significant digits as a single and 17 as a double. 1e-38 lies below the smallest normal single,
// and 3.4e38 and 1.7e308 lie close to the upper limits.
TEST(ItemWriter, NumbersReadBackExactly) {
    const float singles[] = {0.1f, 1.0f / 3.0f, 1e-38f, 3.4e38f, -7.25e-5f, 1.74f};
    const double doubles[] = {0.1, 1.0 / 3.0, 1e-300, 1.7e308, -0.8660254037844386};
    ItemWriter w;
    for (float f : singles) w.writeSingle(f);
    w.endLine();
    for (double d : doubles) w.writeDouble(d);
    w.endLine();
    ItemReader r(w.bytes(), "T.DAT");
    for (float f : singles) EXPECT_EQ(r.readSingle(), f);
    for (double d : doubles) EXPECT_EQ(r.readDouble(), d);
}

}  // namespace
}  // namespace koru
