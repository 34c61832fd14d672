/*
 * Pins down the exact text of numbers in three styles: the general form for screens, picture
 * fields with fixed columns, and the compact form for data files. The general form rounds to 7
 * digits for singles and 16 for doubles and may lose information, whereas the file form uses as
 * many digits as reading back needs. The tests are mostly tables of value and expected text, where
 * blanks count because they decide column positions. A final test sends random bit patterns
 * through the file form and back.
 */
#include "common/number_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace koru {
namespace {

struct SingleCase {
    float value;
    const char* text;
};

// The general form has a blank or minus in front and a blank behind, and no zero before the point.
// Negative zero prints like zero.
TEST(GeneralForm, SingleTable) {
    // The pairs around 1e7 and 1e-7 mark the switch to an exponent. 9999999 fits 7 digits but 1e7
    // does not; 0.1234567 fits 7 decimal places, while 0.01234567 would need 8 and becomes
    // 1.234567E-02.
    const SingleCase cases[] = {
        {0.0f, " 0 "},
        {-0.0f, " 0 "},
        {1.0f, " 1 "},
        {-2.0f, "-2 "},
        {1.5f, " 1.5 "},
        {2.5f, " 2.5 "},
        {0.05f, " .05 "},
        {-0.05f, "-.05 "},
        {0.001f, " .001 "},
        {0.0001f, " .0001 "},
        {1e-7f, " .0000001 "},
        {1e-8f, " 1E-08 "},
        {0.1f, " .1 "},
        {1.0f / 3.0f, " .3333333 "},
        {2.0f / 3.0f, " .6666667 "},
        {0.01234567f, " 1.234567E-02 "},
        {0.1234567f, " .1234567 "},
        {1000.0f, " 1000 "},
        {9999999.0f, " 9999999 "},
        {1e7f, " 1E+07 "},
        {1.5e7f, " 1.5E+07 "},
        {1e8f, " 1E+08 "},
        {1234567.8f, " 1234568 "},
        {123.4567f, " 123.4567 "},
        {-45.0f, "-45 "},
        {1.74f, " 1.74 "},
        {1.125f, " 1.125 "},
        {3.4e38f, " 3.4E+38 "},
        {1e-38f, " 1E-38 "},
        {-1.234567e-20f, "-1.234567E-20 "},
        {std::numeric_limits<float>::infinity(), " Inf "},
        {-std::numeric_limits<float>::infinity(), "-Inf "},
        {std::numeric_limits<float>::quiet_NaN(), " NaN "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatSingle(c.value), c.text) << "value " << c.value;
    }
}

TEST(GeneralForm, PlainIsGeneralWithoutBlanks) {
    EXPECT_EQ(plainSingle(1.5f), "1.5");
    EXPECT_EQ(plainSingle(-2.0f), "-2");
    EXPECT_EQ(plainSingle(0.05f), ".05");
    EXPECT_EQ(plainSingle(1e8f), "1E+08");
    EXPECT_EQ(plainDouble(1e20), "1D+20");
    EXPECT_EQ(plainDouble(-0.25), "-.25");
}

TEST(GeneralForm, DoubleTable) {
    // The limits move to 16 digits and the exponent letter is D. 1e15 has 16 digits and is written
    // out, 1e16 has 17 and is not. Zeros at the end of the rounded digits are dropped.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, " 0 "},
        {1.0 / 3.0, " .3333333333333333 "},
        {0.1 + 0.2, " .3 "},  // 17 shortest digits, rounded to 16
        {1e20, " 1D+20 "},
        {1e15, " 1000000000000000 "},
        {1e16, " 1D+16 "},
        {-2.5, "-2.5 "},
        {1e-300, " 1D-300 "},
        // Single-precision constants widened to double, as the screens show them.
        {double(1e34f), " 9.999999790214768D+33 "},
        {double(1e-13f), " 9.9999998245167D-14 "},
        {double(0.1f), " .1000000014901161 "},
        {-0.8660254037844386, "-.8660254037844386 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDouble(c.value), c.text) << "value " << c.value;
    }
}

// Each # is one column, a leading + forces a sign, and ^^^^ is the exponent. Text outside the
// field is copied. A number too wide for its field is printed in full behind a %.
TEST(PictureFormat, Table) {
    // A minus takes one of the # columns. In "#.#^^^^" the value 20000 gives 2.0E+04, but -20000
    // spends the single leading column on the sign, so the digits shift behind the point: -.2E+05.
    // In "#.#####" the zero of -0.5 gives way to the sign, while -5 has no spare column and
    // becomes %-5.00000.
    const struct {
        const char* picture;
        double value;
        const char* text;
    } cases[] = {
        // Examples of the screens and lists.
        {"##.#####^^^^", 1, " 1.00000E+00"},
        {"##.#####^^^^", -1, "-1.00000E+00"},
        {"##.#####^^^^", 0, " 0.00000E+00"},
        {"##.#####^^^^", 1234.5678, " 1.23457E+03"},
        {"##.#####^^^^", 0.000123, " 1.23000E-04"},
        {"##.#####^^^^", 9.999999, " 1.00000E+01"},  // rounding carries into the exponent
        {"+###.###  )", -45, " -45.000  )"},
        {"+###.###", 0.05, "  +0.050"},
        {"+###.###", 180, "+180.000"},
        {"+###.###", -180, "-180.000"},
        {"+###.###", 1000, "%+1000.000"},
        {"#^^^^", 1000, "1E+03"},
        {"#^^^^", 0.01, "1E-02"},
        {"#^^^^", -1000, "%-1E+03"},
        {"##.##^^^^", 0.5, " 5.00E-01"},
        {"##.##^^^^", -3.0103, "-3.01E+00"},
        {"  ##.##^^^^", 12.5, "   1.25E+01"},
        {" +###.##", -45, "  -45.00"},
        {"+###.##", 2.4, "  +2.40"},
        {"#.#^^^^", 20000, "2.0E+04"},
        {"#.#^^^^", -20000, "-.2E+05"},
        {"+#.#^^^^", 20000, "+2.0E+04"},
        {"+#.###^^^^", 0.25, "+2.500E-01"},
        {"+#.###^^^^", -0.25, "-2.500E-01"},
        {"####.##", 1234.567, "1234.57"},
        {"####.##", -123.4, "-123.40"},
        {"####.##", -1234.5, "%-1234.50"},
        {"###.###", 99.9999, "100.000"},
        {"##.####", 0.5, " 0.5000"},
        {"#.#####", 0.5, "0.50000"},
        {"#.#####", -0.5, "-.50000"},
        {"#.#####", -5, "%-5.00000"},
        {"+#.####^^^^", -0.0001234, "-1.2340E-04"},
        {"##.#######^^^^", 0.001, " 1.0000000E-03"},
        {"   ##.#######^^^^        ", 0.001, "    1.0000000E-03        "},
        {"(  +####.#####", -3.0103, "(     -3.01030"},
        {" +#.#####^^^^ ", -0.5, " -5.00000E-01 "},
        // Rounding, leading zeros, overflow.
        {"##.##", 123.456, "%123.46"},
        {"##.##", 0.125, " 0.13"},
        {"##.##", -0.001, "-0.00"},
        {".##", 0.5, ".50"},
        {".##", -0.5, "%-.50"},
        {"##.", 1, " 1."},
        {"##", 9.5, "10"},
        {"#", 9.5, "%10"},
        {".##^^^^", 123, ".12E+03"},
        {"+.##^^^^", 123, "+.12E+03"},
        {"#.#^^^^", 1e100, "%1.0E+100"},
        {"#.##", std::numeric_limits<double>::infinity(), "%Inf"},
        // A picture without a field is printed as it stands.
        {"abc", 5, "abc"},
    };
    // Rounding happens before the width is judged: 9.5 becomes 10, which fits "##" but overflows
    // "#". The tie 0.125 rounds away from zero to 0.13, and -0.001 keeps its sign as -0.00.
    for (const auto& c : cases) {
        EXPECT_EQ(formatPicture(c.picture, c.value), c.text)
            << "picture \"" << c.picture << "\" value " << c.value;
    }
}

TEST(PictureFormat, SingleUsesTheDigitsOfItsPrecision) {
    // A single has 7 significant digits; further places are zeros.
    EXPECT_EQ(formatPictureSingle("##.#######^^^^", 1.0f / 3.0f), " 3.3333330E-01");
    // The same value widened to double is 0.33333334..., so the eighth digit is now a real one.
    // Converting a single to double before formatting therefore changes the printed text.
    EXPECT_EQ(formatPicture("##.#######^^^^", double(1.0f / 3.0f)), " 3.3333334E-01");
    EXPECT_EQ(formatPictureSingle("##.#####^^^^", 0.1f), " 1.00000E-01");
    EXPECT_EQ(formatPictureSingle("+###.###", -45.0f), " -45.000");
}

TEST(PictureFormat, SeveralValues) {
    EXPECT_EQ(formatPictureList("##. +#.####^^^^ +#.####^^^^", {3, -0.5, 0.8660254}),
              " 3. -5.0000E-01 +8.6603E-01");
    // The two blanks between the fields are literal text. A third one comes from each field's own
    // padding, as in " 5.00E-01".
    EXPECT_EQ(formatPictureList("##.##^^^^  ##.##^^^^  +###.##", {1000, 0.5, -90}),
              " 1.00E+03   5.00E-01   -90.00");
    // Text after the last value up to the next field is printed.
    EXPECT_EQ(formatPictureList("a## b## c", {1}), "a 1 b");
    // More values than fields: the picture starts again.
    EXPECT_EQ(formatPictureList("[#]", {1, 2}), "[1][2]");
}

// No surrounding blanks here, and doubles use E and not D as their exponent letter.
TEST(FileNumbers, ShortestThatReadsBack) {
    EXPECT_EQ(fileSingle(1000.0f), "1000");
    EXPECT_EQ(fileSingle(0.05f), ".05");
    EXPECT_EQ(fileSingle(-0.05f), "-.05");
    EXPECT_EQ(fileSingle(1.74f), "1.74");
    EXPECT_EQ(fileSingle(0.0f), "0");
    EXPECT_EQ(fileSingle(1e20f), "1E+20");
    EXPECT_EQ(fileSingle(1.5e-7f), "1.5E-07");
    EXPECT_EQ(fileDouble(0.1), ".1");
    EXPECT_EQ(fileDouble(-0.8660254037844386), "-.8660254037844386");
    // Needs 17 digits. The 16-digit screen form of the same value, .1000000014901161, would read
    // back as a different double.
    EXPECT_EQ(fileDouble(double(0.1f)), ".10000000149011612");
    EXPECT_EQ(fileDouble(1e300), "1E+300");
}

// Requires the whole text to be consumed. from_chars takes neither a leading plus sign nor a D
// exponent, so a file form using either would fail here.
template <typename T>
T readBack(const std::string& s) {
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_EQ(r.ptr, s.data() + s.size()) << s;
    return v;
}

TEST(FileNumbers, RoundTripOverManyValues) {
    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> bits32;
    std::uniform_int_distribution<uint64_t> bits64;
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns, unlike random values, spread over the whole exponent range and
        // include very small subnormal numbers.
        float f = std::bit_cast<float>(bits32(rng));
        // Infinities and NaN are left out: the file cannot hold NaN, and NaN does not compare
        // equal to itself.
        if (std::isfinite(f)) {
            EXPECT_EQ(readBack<float>(fileSingle(f)), f) << fileSingle(f);
        }
        double d = std::bit_cast<double>(bits64(rng));
        if (std::isfinite(d)) {
            EXPECT_EQ(readBack<double>(fileDouble(d)), d) << fileDouble(d);
        }
    }
}

}  // namespace
}  // namespace koru
