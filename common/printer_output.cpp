/*
 * Turns text and screen pixels into printer bytes for the channel that Pc supplies. A graph dump
 * runs as one chain: dumpGraph asks for the printer through askPrinterReady, opens the job, sends
 * the picture band by band with bytes from bandPattern, and closes the job. Failures on opening or
 * closing go to reportPrinterFailure, which keeps the message up until a key is pressed. The
 * heading and tab functions build strings that their caller must send itself.
 */
#include "common/printer_output.h"

#include <cmath>

#include "common/nearest_integer.h"
#include "common/screen_kit.h"
#include "platform/video_mode.h"

namespace koru {

namespace {

const std::string kLineEnd = "\r\n";

void blankFrom(Display& d, int row, int column, int count) {
    d.locate(row, column);
    d.print(std::string(static_cast<size_t>(count), ' '));
}

}  // namespace

bool askPrinterReady(Pc& pc, PrinterPrompt variant, float textRowFactor) {
    Display& d = pc.display();
    // The loopcheck graph prompt alone uses these rows; a factor of 1 gives rows 24 and 25, a
    // factor of 2 rows 48 and 50.
    const int firstRow = nearestInteger(24.0 * textRowFactor);
    const int secondRow = nearestInteger(25.0 * textRowFactor);
    switch (variant) {
    case PrinterPrompt::List:
        d.setColor(kNormalFg, kNormalBg);
        d.clear();
        writeLegendRow(d, " Set Printer and press any key when you are Ready...", "[Esc]:Cancel.    ");
        break;
    case PrinterPrompt::TolscanGraph:
        d.setColor(kHighlightFg, kHighlightBg);
        writeAt(d, 1, 26, "    Set Printer and Press a key...");
        d.locate(1, 65);
        d.print("[Esc]:Cancel");
        padTo(d, 80);
        break;
    case PrinterPrompt::LoopcheckGraph:
        d.setColor(kHighlightFg, kHighlightBg);
        writeAt(d, firstRow, 51, " Set Printer and Press a key");
        writeAt(d, secondRow, 51, " [Esc]:Cancel.              ");
        break;
    }

    std::string key = pc.waitKey();
    if (key == keys::kEsc) {
        d.setColor(kNormalFg, kNormalBg);
        return false;
    }

    d.setColor(kHighlightFg, kHighlightBg);
    switch (variant) {
    case PrinterPrompt::List:
        writeLegendRow(d, " Please Wait...");
        break;
    case PrinterPrompt::TolscanGraph:
        blankFrom(d, 1, 26, 80 - 25);
        break;
    case PrinterPrompt::LoopcheckGraph:
        blankFrom(d, firstRow, 51, 28);
        // These 21 characters reach column 71, past the Esc hint that ended at column 64; the
        // prompt's own trailing blanks cover the rest.
        writeAt(d, secondRow, 51, "     PLEASE WAIT...  ");
        break;
    }
    d.setColor(kNormalFg, kNormalBg);
    pc.present();
    return true;
}

namespace {

// A printer failure on one row, with the key that continues.
void reportPrinterFailure(Pc& pc, int messageRow, std::string text) {
    Display& d = pc.display();
    if (messageRow < 1 || messageRow > d.rows()) messageRow = d.rows();
    const std::string hint = "  [A key]:Continue";
    // The hint takes 18 columns, so a long message is cut to 62 and the key to press stays
    // visible.
    if (text.size() + hint.size() > 80) text.resize(80 - hint.size());
    text += hint;
    // Padded to the full row in one print: a blank printed after the last
    // cell would scroll the screen.
    if (text.size() < size_t(d.columns())) text.append(size_t(d.columns()) - text.size(), ' ');
    d.setColor(kHighlightFg, kHighlightBg);
    d.locate(messageRow, 1);
    d.print(text);
    d.setColor(kNormalFg, kNormalBg);
    // Keys pressed before the message appeared are dropped; one of them would otherwise dismiss it
    // unread.
    pc.flushKeys();
    pc.waitKey();
}

}  // namespace

bool openPrinter(Pc& pc, int messageRow) {
    PrinterPort& printer = pc.printer();
    printer.setWidth(255);
    std::string error;
    if (printer.open(&error)) return true;
    reportPrinterFailure(pc, messageRow, " Printer not ready: " + error);
    return false;
}

bool closePrinter(Pc& pc, int messageRow) {
    PrinterPort& printer = pc.printer();
    printer.close();
    const std::string error = printer.jobError();
    if (error.empty()) return true;
    // A destination that refused the job says so itself ("Printer not
    // ready: ...").
    const bool notReady = error.rfind(kPrinterNotReady, 0) == 0;
    // rfind from position 0 matches at the start of the error only, so a text that already opens
    // with kPrinterNotReady gets no second prefix.
    reportPrinterFailure(pc, messageRow, (notReady ? " " : " Not printed: ") + error);
    return false;
}

void beginTextPrintout(Pc& pc) { pc.printer().writeBytes({27, 65, 13, 10}); }

// The next character would land in column size + 1: after 5 characters that is 6, so reaching
// column 10 takes 4 blanks. lineSoFar must hold the current line alone, as characters of an
// earlier line would be counted too.
std::string tabTo(std::string_view lineSoFar, int column) {
    int at = static_cast<int>(lineSoFar.size()) + 1;
    if (at >= column) return at == column ? std::string() : std::string(1, ' ');
    return std::string(static_cast<size_t>(column - at), ' ');
}

// Moves on by 1 to 14 blanks, never 0: 8 characters leave the position at 9 and give 6 blanks to
// column 15, while 14 characters leave it at 15, already a zone start, and give 14 blanks to
// column 29.
std::string nextZone(std::string_view lineSoFar) {
    int at = static_cast<int>(lineSoFar.size()) + 1;
    int next = ((at - 1) / 14 + 1) * 14 + 1;
    return std::string(static_cast<size_t>(next - at), ' ');
}

std::string printedHeading(std::string_view titleLine, std::string_view sourceFile,
                           std::string_view networkTitle, std::string_view columnHeading, int ruleWidth) {
    std::string out(titleLine);
    out += kLineEnd;
    // Built apart from out because nextZone counts columns from the start of its argument.
    std::string fileLine = "File:" + std::string(sourceFile);
    fileLine += nextZone(fileLine);
    fileLine += "Title: ";
    fileLine += networkTitle;
    out += fileLine + kLineEnd;
    out += rule(ruleWidth) + kLineEnd;
    out += std::string(columnHeading) + kLineEnd;
    out += rule(ruleWidth) + kLineEnd;
    return out;
}

namespace {

// The mode's facts for a dump; a mode number that is not known counts as CGA.
const VideoMode& dumpMode(const DisplaySettings& display) {
    const VideoMode* mode = findGraphicsMode(display.graphicsMode);
    return mode ? *mode : videoMode(2);
}

}  // namespace

// xScale must not be 0, as the margin divides by it. The picture widens with xScale while the
// margin shrinks: a scale of 1 gives x up to 639 and 4 blanks, a scale of 2 gives 1278 and 2
// blanks.
GraphDump tolscanGraphDump(const DisplaySettings& display) {
    const VideoMode& mode = dumpMode(display);
    const float xScale = display.xScale, yScale = display.yScale;
    GraphDump g;
    g.x0_px = 1;
    g.y0_px = 1;
    g.x1_px = nearestInteger(639.0 * xScale);
    g.y1_px = nearestInteger(199.0 * yScale);
    g.density = mode.screenDumpDensity;
    g.marginWidth = nearestInteger(4.0 / xScale);
    g.prompt = PrinterPrompt::TolscanGraph;
    g.textRowFactor = mode.textRowFactor;
    return g;
}

GraphDump loopcheckGraphDump(int x0, int y0, int x1, int y1, const DisplaySettings& display) {
    const VideoMode& mode = dumpMode(display);
    const float xScale = display.xScale, yScale = display.yScale;
    GraphDump g;
    g.x0_px = nearestInteger(x0 * double(xScale));
    g.y0_px = nearestInteger(y0 * double(yScale));
    g.x1_px = nearestInteger(x1 * double(xScale));
    g.y1_px = nearestInteger(y1 * double(yScale));
    g.density = mode.regionDumpDensity;
    g.marginWidth = nearestInteger(8.0 / xScale);
    g.titleLines = {std::string(17, ' ') + "**** NYQUIST PLOT ****", ""};
    g.prompt = PrinterPrompt::LoopcheckGraph;
    g.textRowFactor = mode.textRowFactor;
    return g;
}

// Pixels outside the screen count as background, so the rectangle may overhang it. The first row
// ends up worth 128, the eighth 1.
int bandPattern(const Display& d, int x_px, int y0_px, int band) {
    int p = 0;
    for (int k = 1; k <= 8; ++k) {
        int y = y0_px + 8 * band + k;
        bool set = x_px >= 0 && y >= 0 && x_px < d.width() && y < d.height() && d.screenPixel(x_px, y) != 0;
        p = p * 2 + (set ? 1 : 0);
    }
    // 13 is also the carriage return code; 14 keeps the number of dots and moves the lowest one up
    // a row.
    return p == 13 ? 14 : p;
}

DumpResult dumpGraph(Pc& pc, const GraphDump& g) {
    if (!askPrinterReady(pc, g.prompt, g.textRowFactor)) return DumpResult::Cancelled;
    const int messageRow = nearestInteger(25.0 * g.textRowFactor);
    if (!openPrinter(pc, messageRow)) return DumpResult::PrinterFailed;

    PrinterPort& printer = pc.printer();
    const Display& d = pc.display();
    const std::string margin(static_cast<size_t>(std::max(g.marginWidth, 0)), ' ');
    std::string head{27, 65, 8};
    head += kLineEnd;
    // The titles follow the spacing command, so they too are printed at 8/72 inch.
    for (const std::string& line : g.titleLines) head += line + kLineEnd;
    head += margin;
    printer.write(head);

    // Whole bands only: y from 1 to 199 gives 198 / 8 = 24 bands, which read rows 2 to 193.
    const int bands = (g.y1_px - g.y0_px) / 8;
    for (int b = 0; b < bands; ++b) {
        std::string band;
        band.reserve(static_cast<size_t>(std::max(g.x1_px - g.x0_px + 1, 0)) * 6);
        for (int x = g.x0_px; x <= g.x1_px; ++x) {
            band += {27, 42, static_cast<char>(g.density), 1, 0};
            band.push_back(static_cast<char>(bandPattern(d, x, g.y0_px, b)));
        }
        printer.write(band);
        if (pc.pollKey() == keys::kEsc) {
            printer.close();
            return DumpResult::Interrupted;
        }
        // This margin belongs to the next band; the first band got its own from head.
        printer.write(kLineEnd + margin);
    }
    printer.writeBytes({27, 65, 13, 10});
    if (!g.closingText.empty()) printer.write(g.closingText);
    return closePrinter(pc, messageRow) ? DumpResult::Completed : DumpResult::PrinterFailed;
}

}  // namespace koru
