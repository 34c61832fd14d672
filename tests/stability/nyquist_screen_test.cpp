// "Nyquist - Plot" of the loopcheck program, driven by key scripts on the
// example data: the panel as the text dump shows it in the 25- and 30-row
// modes, the golden pictures of the plot, the printer bytes of the plot
// dump, the overlay of a second function, and the way back to the menu.
#include <gtest/gtest.h>

#include <set>

#include "platform/png.h"
#include "support/program_run.h"
#include "support/golden_image.h"

namespace koru::test {
namespace {

const std::string kVgaCard = "11,1,2.4,\"\"\r\n";

// Main menu item 1, then Esc leaves the response parameters form that the
// first use opens: the plot with its panel.
const std::string kToPlot = "Enter Esc ";

std::string arrows(const char* a, const char* b) { return std::string(" [ ") + a + "," + b; }

TEST(NyquistScreen, PanelTextsInTheTwentyFiveAndThirtyRowModes) {
    struct Case {
        const char* name;
        bool vga;
        int menuRow, firstItemRow, legendRow, reRow, scaleRow;
    };
    const Case cases[] = {{"CGA", false, 11, 13, 23, 12, 25}, {"VGA", true, 13, 16, 28, 15, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run("loopcheck");
        run.copyExample();
        if (c.vga) run.write("CARD____.DAT", kVgaCard);
        ASSERT_EQ(run.run(kToPlot), 0) << run.output();
        const Screen& s = run.finalScreen();
        ASSERT_EQ(s.size(), c.vga ? 30u : 25u);
        EXPECT_EQ(cells(s, 1, 1, 16), "File:BUTTER3.CIR");
        EXPECT_EQ(cells(s, 1, 51, 30), "  ****  NYQUIST PLOT  ****    ");
        EXPECT_EQ(cells(s, 2, 25, 4), "Im H");
        EXPECT_EQ(cells(s, c.reRow, 46, 4), "Re H");
        // The heading is cut at the screen edge (the unit label is long).
        EXPECT_EQ(cells(s, 3, 51, 30), "f(x 1KHz)     |H(jw)|    TH(°d");
        EXPECT_EQ(trimmedRow(s, 4).substr(50), std::string(29, '-'));
        EXPECT_EQ(cells(s, 5, 51, 29), " 1.00E-02   1.00E+00    -1.15");
        EXPECT_EQ(trimmedRow(s, 6).substr(50), std::string(29, '-'));
        EXPECT_EQ(cells(s, 7, 51, 10), " Step = 1 ");
        EXPECT_EQ(cells(s, c.menuRow, 60, 12), "*** MENU ***");
        const char* items[] = {"  Realizability",    "  Gain & Phase Margins", "  Nyquist  Criterion",
                               "  Grid on graph",    "  Circle on graph",      "  Axes Scale",
                               "  Load graphics data", "  Print Nyquist Plot", "  Exit "};
        for (int q = 0; q < 9; ++q) EXPECT_EQ(cells(s, c.firstItemRow + q, 51, 30), (items[q] + std::string(30, ' ')).substr(0, 30));
        EXPECT_EQ(cells(s, c.legendRow, 51, 17), arrows("↑", "↓") + " ]: Choice ");
        EXPECT_EQ(cells(s, c.legendRow + 1, 51, 24), arrows("←", "→") + " ]: Move Cursor x1");
        EXPECT_EQ(cells(s, c.legendRow + 2, 51, 29), " [PgUp,PgDn]: Move Cursor x10");
        EXPECT_EQ(cells(s, c.scaleRow, 1, 17), "x-axis scale: .2 ");
        EXPECT_EQ(cells(s, c.scaleRow, 30, 17), "y-axis scale: .2 ");
        // Only the panel and the labels hold text: the plot area is pixels.
        for (int r = 4; r < c.scaleRow; ++r)
            if (r != c.reRow) {
                EXPECT_EQ(cells(s, r, 1, 50), std::string(50, ' ')) << r;
            }
    }
}

TEST(NyquistScreen, GoldenPicturesOfTheExamplePlot) {
    struct Case {
        const char* golden;
        bool vga;
        int width, height;
    };
    for (const Case& c : {Case{"screens/loopcheck_nyquist_cga", false, 640, 200},
                          Case{"screens/loopcheck_nyquist_vga", true, 640, 480}}) {
        SCOPED_TRACE(c.golden);
        ProgramRun run("loopcheck");
        run.copyExample();
        if (c.vga) run.write("CARD____.DAT", kVgaCard);
        ASSERT_EQ(run.run(kToPlot, "--screen-png plot.png"), 0) << run.output();
        const RgbImage picture = readPngFile((run.dir() / "plot.png").string());
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        // Screens have no antialiased edges: every pixel must match.
        expectMatchesGolden(picture, c.golden, 0);
    }
}

// The bit-image columns of a dump: the patterns of every band, in order.
struct Dump {
    std::string head;
    std::vector<std::vector<int>> bands;
    std::string tail;
};

Dump parseDump(const std::string& bytes, int density, int columns, const std::string& margin) {
    Dump d;
    const std::string column{27, 42, char(density), 1, 0};
    size_t at = bytes.find(column);
    if (at == std::string::npos) {
        d.head = bytes;
        return d;
    }
    d.head = bytes.substr(0, at);
    while (bytes.compare(at, column.size(), column) == 0) {
        std::vector<int> band;
        for (int x = 0; x < columns; ++x) {
            EXPECT_EQ(bytes.compare(at, column.size(), column), 0) << "band " << d.bands.size() << " column " << x;
            band.push_back(uint8_t(bytes[at + 5]));
            at += 6;
        }
        d.bands.push_back(band);
        const std::string between = "\r\n" + margin;
        EXPECT_EQ(bytes.compare(at, between.size(), between), 0);
        at += between.size();
    }
    d.tail = bytes.substr(at);
    return d;
}

TEST(NyquistScreen, PrintedPlotIsTheScreenRegionBitForBit) {
    struct Case {
        const char* name;
        bool vga;
        int density, bands, bottom_px;
    };
    // 194 base rows: 24 bands on the 200-line screen; 466 pixel rows: 58.
    for (const Case& c : {Case{"CGA", false, 6, 24, 194}, Case{"VGA", true, 5, 58, 466}}) {
        SCOPED_TRACE(c.name);
        ProgramRun run("loopcheck");
        run.copyExample();
        if (c.vga) run.write("CARD____.DAT", kVgaCard);
        // "  Print Nyquist Plot" is item 8: two up from item 1. A key at the
        // prompt starts it; the run ends back in the menu.
        ASSERT_EQ(run.run(kToPlot + "Up Up Enter Space", "--screen-png plot.png"), 0) << run.output();
        const std::string margin(8, ' ');
        const Dump d = parseDump(run.printed(), c.density, 396, margin);
        const std::string head = std::string{27, 65, 8} + "\r\n" + std::string(17, ' ') + "**** NYQUIST PLOT ****\r\n\r\n" + margin;
        EXPECT_EQ(d.head, head);
        ASSERT_EQ(int(d.bands.size()), c.bands);
        const std::string tail = std::string{27, 65, 13, 10} + "  x-axis scale: .2           y-axis scale: .2 \r\n";
        EXPECT_EQ(d.tail, tail);

        // The plot region is the same after the printout (the prompt is in
        // the panel), but for the cursor circle, which Enter erased before
        // the printout and the menu drew again at point 1, (1, 0) on the
        // right edge. Band b, column x holds the pixels of rows 8b + 1 ...
        // 8b + 8, top pixel first, 13 sent as 14.
        const RgbImage screen = readPngFile((run.dir() / "plot.png").string());
        ASSERT_GT(screen.width, 0);
        const double yScale = c.vga ? 2.4 : 1.0;
        const double cursorY = (16 + 190) / 2.0 * yScale;
        int setBits = 0, cursorBits = 0;
        for (int b = 0; b < c.bands; ++b)
            for (int x = 0; x <= 395; ++x) {
                const int sent = d.bands[size_t(b)][size_t(x)];
                setBits += __builtin_popcount(unsigned(sent));
                int want = 0;
                for (int k = 1; k <= 8; ++k) {
                    const int y = 8 * b + k;
                    bool lit = screen.rgb[(size_t(y) * size_t(screen.width) + size_t(x)) * 3] != 0;
                    const bool nearCursor = x >= 385 && std::abs(y - cursorY) <= 6 * yScale;
                    if (nearCursor && lit && !((sent >> (8 - k)) & 1)) {
                        ++cursorBits;  // drawn after the printout
                        lit = false;
                    }
                    want = want * 2 + (lit ? 1 : 0);
                }
                ASSERT_EQ(sent, want == 13 ? 14 : want) << "band " << b << " column " << x;
            }
        EXPECT_GT(setBits, 1000);
        EXPECT_GT(cursorBits, 4);
    }
}

TEST(NyquistScreen, EscAtThePrinterPromptSendsNothing) {
    ProgramRun run("loopcheck");
    run.copyExample();
    ASSERT_EQ(run.run(kToPlot + "Up Up Enter snap Esc"), 0) << run.output();
    EXPECT_EQ(run.printed(), "");
    const Screen& prompt = run.screens().front();
    EXPECT_EQ(cells(prompt, 24, 51, 28), " Set Printer and Press a key");
    EXPECT_EQ(cells(prompt, 25, 51, 28), " [Esc]:Cancel.              ");
    // Back in the menu with the panel drawn again.
    EXPECT_EQ(cells(run.finalScreen(), 24, 51, 29), arrows("←", "→") + " ]: Move Cursor x1     ");
}

TEST(NyquistScreen, OverlayOfASecondFunctionKeepsTheFirstCurrent) {
    ProgramRun run("loopcheck");
    run.copyExample();
    std::filesystem::copy_file(std::filesystem::path(KORU_EXAMPLES) / "sallen_key" / "DATAFILE.DAT", run.dir() / "SK2.ACC",
                               std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> example = run.lines("DATAFILE.DAT");
    // "  Load graphics data" is item 7 (three up), Enter takes the one file
    // in the chooser; then item 7 again, left with Esc: the plot of the
    // first function alone, named in the header.
    ASSERT_EQ(run.run(kToPlot + "Up Up Up Enter snap Enter snap Up Up Up Enter snap Esc"), 0) << run.output();
    ASSERT_EQ(run.screens().size(), 4u);
    const Screen& chooser = run.screens()[0];
    EXPECT_EQ(cells(chooser, 2, 1, 12), "SK2     .ACC");
    const Screen& overlay = run.screens()[1];
    EXPECT_EQ(trimmedRow(overlay, 1).substr(0, 46), "File:BUTTER3.CIR        Second File:SALKEY.CIR");
    EXPECT_EQ(cells(overlay, 1, 51, 30), "  ****  NYQUIST PLOT  ****    ");
    // The cursor readout still belongs to the first function.
    EXPECT_EQ(cells(overlay, 5, 51, 29), " 1.00E-02   1.00E+00    -1.15");
    EXPECT_EQ(cells(run.finalScreen(), 1, 1, 40), "File:BUTTER3.CIR" + std::string(24, ' '));

    // DATAFILE.DAT was written before the load, with the sweep settings,
    // and read back: the example with entry 11 and the settings stored.
    const std::vector<std::string> written = run.lines("DATAFILE.DAT");
    ASSERT_EQ(written.size(), example.size());
    EXPECT_EQ(written[6], example[6]);  // the title line of the first function
    EXPECT_EQ(written[6 + 27], "100");
    EXPECT_EQ(written[6 + 11], "1");
}

TEST(NyquistScreen, UnreadableSecondFileIsReportedAndThePlotKept) {
    ProgramRun run("loopcheck");
    run.copyExample();
    run.write("BAD.ACC", "0,0\r\n\"T\",\"S\"\r\nnot a number\r\n");
    ASSERT_EQ(run.run(kToPlot + "Up Up Up Enter Enter snap Space"), 0) << run.output();
    const Screen& message = run.screens().front();
    EXPECT_NE(trimmedRow(message, 25).find("BAD.ACC"), std::string::npos) << trimmedRow(message, 25);
    EXPECT_NE(trimmedRow(message, 25).find("[A key]"), std::string::npos);
    EXPECT_EQ(cells(run.finalScreen(), 1, 1, 16), "File:BUTTER3.CIR");
    EXPECT_EQ(cells(run.finalScreen(), 1, 25, 12), std::string(12, ' '));
}

TEST(NyquistScreen, EscReturnsToTheTextMenu) {
    ProgramRun run("loopcheck");
    run.copyExample();
    ASSERT_EQ(run.run(kToPlot + "Esc snap Enter"), 0) << run.output();
    const Screen& menu = run.screens().front();
    ASSERT_EQ(menu.size(), 25u);
    EXPECT_EQ(cells(menu, 1, 25, 28), "  ******  STABILITY  ****** ");
    // The second visit needs no form: the plot again.
    EXPECT_EQ(cells(run.finalScreen(), 1, 51, 30), "  ****  NYQUIST PLOT  ****    ");
}

}  // namespace
}  // namespace koru::test
