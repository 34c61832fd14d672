// Printouts rendered and compared with golden pictures: printer jobs made
// by the common printer output (a text printout, a graph dump of a known
// picture) and by the programs' own printing screens in scripted runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "common/printer_output.h"
#include "common/test_pc.h"
#include "platform/escp_render.h"
#include "support/golden_image.h"

namespace koru {
namespace {

namespace fs = std::filesystem;
using namespace escp;
using test::expectMatchesGolden;

constexpr double kGoldenDpi = 144;

RgbImage renderPage(const std::string& bytes, size_t page = 0, size_t* pageCount = nullptr) {
    const Printout p = interpretEscp(bytes);
    if (pageCount) *pageCount = p.pages.size();
    EXPECT_TRUE(p.notes.empty()) << p.notes.front();
    if (page >= p.pages.size()) {
        ADD_FAILURE() << "the printout has " << p.pages.size() << " pages";
        return {};
    }
    return renderPrintedPage(p.pages[page], kGoldenDpi, printerFont());
}

bool fontThere() { return printerFont() != nullptr; }

TEST(PrintoutGolden, TextPrintoutFromTheCommonHeading) {
    if (!fontThere()) GTEST_SKIP() << "no 8 row console font";
    // What a list printout sends: the opening 27 65 13 10, the heading of
    // title, file and network title, rules of 196, the column heading and
    // lines; then symbols only ESC ( ^ can print (arrows) and box drawing.
    std::string job = {27, 65, 13, 10};
    job += printedHeading(std::string(29, ' ') + "*** STABILITY ***", "BUTTER3.CIR", "BUTTERWORTH LOW PASS",
                          "Num      f (x 1KHz)        (  |P(jw)| (db)   ,    TH(degree)  )");
    job += " 1 .     1.00000E-01        (     -0.00000          -11.478  )\r\n";
    job += " 2 .     2.15444E-01        (     -0.00043          -24.889  )\r\n";
    job += std::string(80, char(196)) + "\r\n";
    job += std::string("\xDA\xC4\xC4\xBF \xB3 \xC0\xC4\xC4\xD9 ") + std::string({27, '(', '^', 4, 0, 24, 25, 26, 27}) +
           " 20\xF8" + "\r\n";
    expectMatchesGolden(renderPage(job), "printouts/text_heading");
}

// A known picture on the 640 x 200 screen: a frame, a circle, a diagonal,
// a dashed line and text, as the graph screens draw them.
void drawKnownPicture(Display& d) {
    d.setMode(2);
    d.box(0, 0, 395, 194, 1);
    d.circle(200, 97, 60, 1);
    d.line(10, 185, 385, 10, 1);
    d.line(10, 97, 385, 97, 1, 0xF0F0);
    d.setColor(7, 0);
    d.locate(3, 3);
    d.print("KORU 1/72\"");
}

TEST(PrintoutGolden, GraphDumpOfAKnownPicture) {
    test::TestPc t("Space");
    drawKnownPicture(t.display());
    const GraphDump dump = loopcheckGraphDump(0, 0, 395, 194, DisplaySettings{2, 1, 1, ""});
    ASSERT_EQ(dumpGraph(*t.pc, dump), DumpResult::Completed);

    // Every dot stands where the screen has a set pixel of the dumped bands,
    // and every such pixel has its dot (a band pattern of 13 is sent as 14).
    const Printout p = interpretEscp(t.printed);
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_TRUE(p.notes.empty());
    const int pitch = bitImagePitch(dump.density);
    const int left = kLeftEdge + dump.marginWidth * kCharWidth;
    const int firstBand = kTopOfForm + int(1 + dump.titleLines.size()) * 8 * kPinPitch;
    std::set<std::pair<int, int>> printed, shown;
    for (const PrintedDot& dot : p.pages[0].dots) {
        ASSERT_EQ((dot.x - left) % pitch, 0);
        printed.emplace(dump.x0_px + (dot.x - left) / pitch, dump.y0_px + 1 + (dot.y - firstBand) / kPinPitch);
    }
    const Display& d = t.display();
    const int bands = (dump.y1_px - dump.y0_px) / 8;
    for (int b = 0; b < bands; ++b)
        for (int x = dump.x0_px; x <= dump.x1_px; ++x) {
            if (bandPattern(d, x, dump.y0_px, b) == 14 && d.screenPixel(x, dump.y0_px + 8 * b + 8)) {
                for (int k = 1; k <= 8; ++k) printed.erase({x, dump.y0_px + 8 * b + k});
                continue;  // the 13 sent as 14
            }
            for (int k = 1; k <= 8; ++k)
                if (d.screenPixel(x, dump.y0_px + 8 * b + k)) shown.emplace(x, dump.y0_px + 8 * b + k);
        }
    EXPECT_GT(shown.size(), 1000u);
    EXPECT_TRUE(printed == shown) << printed.size() << " dots printed, " << shown.size() << " pixels on the screen";

    if (!fontThere()) GTEST_SKIP() << "no 8 row console font for the title";
    expectMatchesGolden(renderPage(t.printed), "printouts/graph_dump");
}

// A scripted run of a program in a fresh folder with the example data,
// printing to pictures and to a raw file.
struct ProgramRun {
    explicit ProgramRun(const std::string& example = "") {
        const fs::path from = fs::path(KORU_EXAMPLES) / example;
        for (const auto& entry : fs::directory_iterator(from))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), folder.path() / entry.path().filename());
    }
    int run(const std::string& program, const std::string& keys) {
        std::ofstream(folder.path() / "keys.txt") << keys;
        const std::string command = "cd '" + folder.path().string() + "' && '" + KORU_BIN_DIR + "/" + program +
                                    "' --keys-file keys.txt --screen-text screen.txt --printer printer.prn "
                                    "--printer-png page --printer-pdf printout.pdf > out.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    RgbImage page(int n) { return test::readPngFile((folder.path() / ("page-" + std::to_string(n) + ".png")).string()); }
    test::TempFolder folder;
};

int pdfPageCount(const std::string& pdf) {
    const size_t at = pdf.rfind("/Count ");
    return at == std::string::npos ? -1 : std::atoi(pdf.c_str() + at + 7);
}

TEST(PrintoutGolden, LoopcheckResponseListAndNyquistPlotDump) {
    if (!fontThere()) GTEST_SKIP() << "no 8 row console font";
    ProgramRun r;
    ASSERT_EQ(r.run("loopcheck",
                    "Down Down Down Enter "  // Change Parameters: 0.1 ... 100, 10 points
                    "Enter Enter \"0.1\" Enter \"100\" Enter \"10\" Enter Enter Enter Esc "
                    "Up Enter Space "                                      // Print List of Values
                    "Up Up Enter Down Down Down Down Down Down Down Enter "  // Nyquist - Plot, Print
                    "Space"),
              0)
        << r.folder.read("out.txt");
    EXPECT_EQ(r.folder.read("out.txt"), "");  // no notes: every command was rendered
    EXPECT_EQ(pdfPageCount(r.folder.read("printout.pdf")), 2);

    // The pictures of the run are those of the raw bytes, job by job.
    const std::string raw = r.folder.read("printer.prn");
    const size_t second = raw.find(std::string({27, 65, 8}));
    ASSERT_NE(second, std::string::npos);
    const RgbImage list = r.page(1);
    EXPECT_EQ(list.rgb, renderPage(raw.substr(0, second)).rgb);
    expectMatchesGolden(list, "printouts/loopcheck_list");
    expectMatchesGolden(r.page(2), "printouts/loopcheck_nyquist");
    EXPECT_FALSE(r.folder.exists("page-3.png"));
}

TEST(PrintoutGolden, TolscanValueListGraphDumpAndQwoList) {
    if (!fontThere()) GTEST_SKIP() << "no 8 row console font";
    ProgramRun r("sallen_key");
    ASSERT_EQ(r.run("tolscan",
                    "Down Down Enter Down Enter "         // Sensitivity of |H(jw)|, element R1
                    "Down Down Down Enter Esc Space "     // Print List of Values (the file's sweep)
                    "Up Up Up Enter \"P\" Space Esc Esc "  // Sensitivity Graph, [P]rint
                    "Up Enter Down Enter Space"),         // Sensitivity of Q and wo, Print List
              0)
        << r.folder.read("out.txt");
    EXPECT_EQ(r.folder.read("out.txt"), "");
    EXPECT_EQ(pdfPageCount(r.folder.read("printout.pdf")), 3);
    expectMatchesGolden(r.page(1), "printouts/tolscan_list");
    expectMatchesGolden(r.page(2), "printouts/tolscan_graph");
    expectMatchesGolden(r.page(3), "printouts/tolscan_qwo");
    EXPECT_FALSE(r.folder.exists("page-4.png"));
}

}  // namespace
}  // namespace koru
