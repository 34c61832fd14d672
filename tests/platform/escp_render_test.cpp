// The ESC/P renderer: where characters and dots land on the paper, how the
// skipped commands are passed over, pages, and the pictures drawn of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/escp_render.h"

namespace koru {
namespace {

using namespace escp;

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

// One bit-image column command of density m.
std::string column(int m, int pattern) { return bytes({27, 42, m, 1, 0, pattern}); }

// The text of the page's characters on the line at y, blanks filled in.
std::string lineAt(const PrintedPage& page, int y) {
    std::string line;
    for (const PrintedChar& c : page.chars) {
        if (c.y != y) continue;
        const size_t col = size_t((c.x - kLeftEdge) / kCharWidth);
        if (line.size() <= col) line.resize(col + 1, ' ');
        line[col] = char(c.code);
    }
    return line;
}

std::vector<int> lineTops(const PrintedPage& page) {
    std::vector<int> ys;
    for (const PrintedChar& c : page.chars)
        if (ys.empty() || ys.back() != c.y) ys.push_back(c.y);
    return ys;
}

TEST(EscpRender, BitImageDotsLandAtTheDensityPitchWithTheTopPinInTheHighBit) {
    struct Case {
        int m;
        int dpi;
    };
    for (Case c : {Case{0, 60}, Case{1, 120}, Case{2, 120}, Case{3, 240}, Case{4, 80}, Case{5, 72}, Case{6, 90},
                   Case{7, 144}}) {
        SCOPED_TRACE("density " + std::to_string(c.m));
        // Column 0: top pin only; column 1: nothing; column 2: bottom pin and
        // pin 3; then ESC * m with a run of three columns in one command.
        std::string job = column(c.m, 0x80) + column(c.m, 0) + column(c.m, 0x21) + bytes({27, 42, c.m, 3, 0, 1, 1, 1});
        Printout p = interpretEscp(job);
        ASSERT_EQ(p.pages.size(), 1u);
        EXPECT_TRUE(p.notes.empty());
        const int pitch = kUnitsPerInch / c.dpi;
        EXPECT_EQ(bitImagePitch(c.m), pitch);
        const auto& dots = p.pages[0].dots;
        ASSERT_EQ(dots.size(), 6u);
        auto at = [&](int col, int pin) { return std::pair{kLeftEdge + col * pitch, kTopOfForm + pin * kPinPitch}; };
        std::vector<std::pair<int, int>> got, want = {at(0, 0), at(2, 2), at(2, 7), at(3, 7), at(4, 7), at(5, 7)};
        for (const auto& d : dots) got.emplace_back(d.x, d.y);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

// Dark runs along one picture row: their centres in pixels.
std::vector<double> darkRunCentres(const RgbImage& img, int y) {
    std::vector<double> centres;
    int start = -1;
    for (int x = 0; x <= img.width; ++x) {
        const bool dark = x < img.width && img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3] < 128;
        if (dark && start < 0) start = x;
        if (!dark && start >= 0) {
            centres.push_back((start + x - 1) / 2.0);
            start = -1;
        }
    }
    return centres;
}

TEST(EscpRender, PictureShowsTheDotsAtTheDensityPitch) {
    // A dot in every 8th column of one band, at the slowest and the
    // densest density; the picture at 240 dpi must show them 8 pitches apart.
    for (int m : {0, 3, 6}) {
        SCOPED_TRACE("density " + std::to_string(m));
        std::string job;
        for (int i = 0; i < 33; ++i) job += column(m, i % 8 == 0 ? 0x80 : 0);
        const PrintedPage page = interpretEscp(job).pages.at(0);
        const double dpi = 240;
        RgbImage img = renderPrintedPage(page, dpi, nullptr);
        ASSERT_EQ(img.width, int(8.5 * dpi));
        ASSERT_EQ(img.height, int(11 * dpi));
        const int y = int((kTopOfForm + kDotSize / 2.0) * dpi / kUnitsPerInch);
        const std::vector<double> centres = darkRunCentres(img, y);
        ASSERT_EQ(centres.size(), 5u);
        const double spacing = 8.0 * bitImagePitch(m) * dpi / kUnitsPerInch;
        for (size_t i = 1; i < centres.size(); ++i) EXPECT_NEAR(centres[i] - centres[i - 1], spacing, 1.0);
        const double firstCentre = (kLeftEdge + kDotSize / 2.0) * dpi / kUnitsPerInch;
        EXPECT_NEAR(centres[0], firstCentre, 1.0);
        // The row of the second pin has no ink.
        EXPECT_TRUE(darkRunCentres(img, y + int(kPinPitch * dpi / kUnitsPerInch) + 1).empty());
    }
}

TEST(EscpRender, LineSpacingMovesTheLinesByItsSeventyTwoths) {
    // 27 65 13 10 is the printouts' opening: the 13 is the parameter, the 10
    // feeds one line of 13/72 inch. Then 8/72 inch, then the default 1/6
    // after ESC @.
    std::string job = bytes({27, 65, 13, 10}) + "A\r\nB\r\n" + bytes({27, 65, 8}) + "C\r\nD\r\n" + bytes({27, 64}) +
                      "E\r\nF";
    Printout p = interpretEscp(job);
    ASSERT_EQ(p.pages.size(), 1u);
    const int t = kTopOfForm, u = kPinPitch;
    const std::vector<int> want = {t + 13 * u, t + 26 * u, t + 39 * u, t + 47 * u, t + 55 * u, t + 55 * u + 12 * u};
    EXPECT_EQ(lineTops(p.pages[0]), want);
    EXPECT_EQ(lineAt(p.pages[0], t + 13 * u), "A");
    EXPECT_EQ(lineAt(p.pages[0], t + 47 * u), "D");
}

TEST(EscpRender, BandsAtEightSeventyTwothsJoinWithoutGapOrOverlap) {
    std::string job = bytes({27, 65, 8});
    for (int band = 0; band < 3; ++band) job += column(6, 0xFF) + "\r\n";
    const std::vector<PrintedDot> dots = interpretEscp(job).pages.at(0).dots;
    std::vector<int> ys;
    for (const auto& d : dots) ys.push_back(d.y);
    std::sort(ys.begin(), ys.end());
    ASSERT_EQ(ys.size(), 24u);
    for (size_t i = 0; i < ys.size(); ++i) EXPECT_EQ(ys[i], kTopOfForm + int(i) * kPinPitch);
}

TEST(EscpRender, TextLinesAppearAtTheirColumnsAndLines) {
    std::string rule(10, char(196));
    std::string job = bytes({27, 65, 13, 10}) + std::string(29, ' ') + "*** STABILITY ***\r\n" +
                      "File:X.DAT    Title: ab\r\n" + rule + "\r\n";
    const PrintedPage page = interpretEscp(job).pages.at(0);
    const int first = kTopOfForm + 13 * kPinPitch;
    EXPECT_EQ(lineAt(page, first), std::string(29, ' ') + "*** STABILITY ***");
    EXPECT_EQ(lineAt(page, first + 13 * kPinPitch), "File:X.DAT    Title: ab");
    EXPECT_EQ(lineAt(page, first + 26 * kPinPitch), rule);
    // Column 30 starts 2.9 inch after the first column.
    auto star = std::find_if(page.chars.begin(), page.chars.end(), [](const PrintedChar& c) { return c.code == '*'; });
    ASSERT_NE(star, page.chars.end());
    EXPECT_EQ(star->x, kLeftEdge + 29 * kUnitsPerInch / 10);
}

TEST(EscpRender, CarriageControlAndLongLines) {
    // CR returns without a feed (overprinting), BS steps back, HT goes to
    // the next multiple of 8 columns, a line longer than 80 characters
    // goes on in the next line.
    std::string job = "abc\rX" + std::string("\b") + "Y\tT\r\n" + std::string(85, 'w');
    const PrintedPage page = interpretEscp(job).pages.at(0);
    const int second = kTopOfForm + kUnitsPerInch / 6;
    std::string first = lineAt(page, kTopOfForm);
    EXPECT_EQ(first.substr(8), "T");
    EXPECT_EQ(lineAt(page, second), std::string(80, 'w'));
    EXPECT_EQ(lineAt(page, second + kUnitsPerInch / 6), std::string(5, 'w'));
    int atColumn0 = 0;
    for (const auto& c : page.chars)
        if (c.y == kTopOfForm && c.x == kLeftEdge) atColumn0 += (c.code == 'a' || c.code == 'Y') ? 1 : 0;
    EXPECT_EQ(atColumn0, 2);  // 'a', then X overprinted by BS and Y
}

TEST(EscpRender, SkippedCommandsTakeTheirParametersAndTheRestIsRendered) {
    struct Case {
        const char* what;
        std::string command;
        const char* noted;  // a piece of the note
    };
    const std::vector<Case> cases = {
        {"bold on", bytes({27, 'E'}), "ESC E"},
        {"double width", bytes({27, 'W', 1}), "ESC W"},
        {"letter quality", bytes({27, 'x', 1}), "ESC x"},
        {"absolute position", bytes({27, '$', 10, 0}), "ESC $"},
        {"page length in inches", bytes({27, 'C', 0, 11}), "ESC C"},
        {"page length in lines", bytes({27, 'C', 66}), "ESC C"},
        {"horizontal tabs", bytes({27, 'D', 8, 16, 24, 0}), "ESC D"},
        {"ESC ( command", bytes({27, '(', 'U', 1, 0, 10}), "ESC ( U"},
        {"24-pin bit image", bytes({27, '*', 39, 2, 0, 'X', 'X', 'X', 'X', 'X', 'X'}), "density 39"},
        {"raster graphics", bytes({27, '.', 0, 10, 10, 1, 16, 0, 'X', 'X'}), "raster"},
        {"raster run-length", bytes({27, '.', 1, 10, 10, 1, 24, 0, 1, 'X', 'X', 255, 'X'}), "raster"},
        {"user characters", std::string(bytes({27, '&', 0, 65, 65})) + std::string(12, 'X'), "user-defined"},
        {"condensed", bytes({15}), "control code 15"},
        {"unknown ESC", bytes({27, 0xF0, 'X'}), "ESC 240"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Printout p = interpretEscp("ab" + c.command + "cd\r\nef");
        ASSERT_EQ(p.pages.size(), 1u);
        EXPECT_EQ(lineAt(p.pages[0], kTopOfForm), "abcd");
        EXPECT_EQ(lineAt(p.pages[0], kTopOfForm + kUnitsPerInch / 6), "ef");
        ASSERT_EQ(p.notes.size(), 1u);
        EXPECT_NE(p.notes[0].find(c.noted), std::string::npos) << p.notes[0];
        EXPECT_NE(p.notes[0].find("at byte 2"), std::string::npos) << p.notes[0];
    }
}

TEST(EscpRender, RepeatedSkipsAreNotedOnceAndATruncatedCommandIsNoted) {
    Printout p = interpretEscp(bytes({27, 'E', 27, 'E', 27, 'E', 'a'}));
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_NE(p.notes[0].find("3 times, first at byte 0"), std::string::npos) << p.notes[0];

    // Three of ten announced columns arrive: they are drawn.
    p = interpretEscp(bytes({27, 42, 0, 10, 0, 0x80, 0x80, 0x80}));
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(p.pages[0].dots.size(), 3u);
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_NE(p.notes[0].find("ends inside"), std::string::npos);
}

TEST(EscpRender, DotsBeyondTheLineAreDroppedWithANote) {
    // 8 inch at 60 dpi hold 480 columns.
    std::string job = bytes({27, 42, 0, 0xF4, 1});  // 500 columns
    job += std::string(500, char(0x80));
    Printout p = interpretEscp(job);
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(p.pages[0].dots.size(), 480u);
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_NE(p.notes[0].find("beyond the right end"), std::string::npos);
}

TEST(EscpRender, ArrowsAndOtherSymbolsBelow32PrintThroughEscParenCaretAndEscI) {
    Printout p = interpretEscp(bytes({27, '(', '^', 4, 0, 24, 25, 26, 27}) + bytes({27, 'I', 1, 16, 26, 13, 10}) + "x");
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(lineAt(p.pages[0], kTopOfForm), std::string("\x18\x19\x1a\x1b\x10\x1a"));
    EXPECT_EQ(lineAt(p.pages[0], kTopOfForm + kUnitsPerInch / 6), "x");  // CR LF stay commands
    EXPECT_TRUE(p.notes.empty());
}

TEST(EscpRender, ALineBelowTheLastOneFittingGoesToTheNextPage) {
    // At 1/6 inch, 63 lines fit between a quarter inch from the top and a
    // quarter inch from the bottom (the head is 8/72 inch high).
    std::string job;
    for (int i = 0; i < 70; ++i) job += "L" + std::to_string(i) + "\r\n";
    Printout p = interpretEscp(job);
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(lineTops(p.pages[0]).size(), 63u);
    EXPECT_EQ(lineTops(p.pages[0]).back() + kHeadHeight <= kBottomLimit, true);
    EXPECT_EQ(lineAt(p.pages[1], kTopOfForm), "L63");
    EXPECT_EQ(lineTops(p.pages[1]).size(), 7u);

    // A graph dump longer than the paper: 8/72 inch bands go on on page 2.
    std::string dump = bytes({27, 65, 8});
    for (int band = 0; band < 120; ++band) dump += column(1, 0xFF) + "\r\n";
    p = interpretEscp(dump);
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(p.pages[0].dots.size() + p.pages[1].dots.size(), 120u * 8u);
    EXPECT_EQ(p.pages[1].dots.front().y, kTopOfForm);
}

TEST(EscpRender, FormFeedStartsAPageAndTrailingFeedsMakeNone) {
    Printout p = interpretEscp("one\f\ftwo\r\n\f\r\n\n");
    ASSERT_EQ(p.pages.size(), 3u);  // the blank sheet between stays
    EXPECT_EQ(lineAt(p.pages[0], kTopOfForm), "one");
    EXPECT_TRUE(p.pages[1].chars.empty());
    EXPECT_EQ(lineAt(p.pages[2], kTopOfForm), "two");
    EXPECT_TRUE(interpretEscp(bytes({27, 65, 13, 10})).pages.empty());
}

std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("koru_escp_" + std::to_string(getpid()) + "_" + name)).string();
}

TEST(EscpRender, PdfHasOnePagePerPrintedPageAndPngsAreNumbered) {
    Printout p = interpretEscp("page one\fpage two");
    ASSERT_EQ(p.pages.size(), 2u);
    const Font* font = printerFont();
    const std::string pdf = tempPath("out.pdf");
    std::string error;
    ASSERT_TRUE(writePrintoutPdf(p.pages, pdf, font, &error)) << error;
    std::ifstream in(pdf, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(pdf.c_str());
    EXPECT_EQ(content.rfind("%PDF", 0), 0u);
    EXPECT_NE(content.find("/Count 2"), std::string::npos);
    EXPECT_NE(content.find("0 0 612 792"), std::string::npos);  // 8.5 x 11 inch

    const std::string prefix = tempPath("pic");
    std::vector<std::string> written;
    ASSERT_TRUE(writePrintoutPngs(p.pages, prefix, 72, font, 3, &written, &error)) << error;
    EXPECT_EQ(written, (std::vector<std::string>{prefix + "-3.png", prefix + "-4.png"}));
    for (const auto& w : written) {
        EXPECT_TRUE(std::filesystem::exists(w));
        std::remove(w.c_str());
    }
    EXPECT_FALSE(writePrintoutPdf(p.pages, "/nonexistent-folder/x.pdf", font, &error));
    EXPECT_NE(error.find("/nonexistent-folder/x.pdf"), std::string::npos);
}

TEST(EscpRender, TextIsDrawnWithTheFontDotsInItsCell) {
    const Font* font = printerFont();
    if (!font) GTEST_SKIP() << "no 8 row font";
    // A full block (219) covers its whole cell of 1/10 by 8/72 inch.
    const PrintedPage page = interpretEscp("\xDB").pages.at(0);
    const double dpi = 144;
    RgbImage img = renderPrintedPage(page, dpi, font);
    auto dark = [&](double xInch, double yInch) {
        const size_t x = size_t(xInch * dpi), y = size_t(yInch * dpi);
        return img.rgb[(y * size_t(img.width) + x) * 3] < 128;
    };
    EXPECT_TRUE(dark(0.25 + 0.05, 0.25 + 4.0 / 72));
    EXPECT_TRUE(dark(0.25 + 0.01, 0.25 + 0.01));
    EXPECT_FALSE(dark(0.25 + 0.12, 0.25 + 4.0 / 72));  // next cell
    EXPECT_FALSE(dark(0.25 + 0.05, 0.25 + 9.0 / 72));  // below the cell
}

}  // namespace
}  // namespace koru
