// Printer output of tolscan and loopcheck on LPT1 (ESC/P): the prompt that
// lets the user ready the printer or cancel, the set-up of the channel, the
// text printout preamble and heading, and the bit-image dump of a screen
// rectangle.
//
// Commands (ESC = 27):
//   27 65 13 10        start of a text printout and end of a graph dump: line
//                      spacing 13/72 inch, the CR being the command's
//                      parameter, then the line end
//   27 65 8            start of a graph dump: 8/72 inch, one band per line
//   27 42 m 1 0 p      one bit-image column of density m, dot pattern p
//
// A printer destination that cannot be opened is reported on the legend row
// (the user presses a key) and the printout is not made; the caller goes
// back to its menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "platform/pc.h"

namespace koru {

enum class PrinterPrompt {
    List,           // list printouts of tolscan and loopcheck
    TolscanGraph,   // tolscan's graph dump
    LoopcheckGraph, // loopcheck's graph dump
};

// Shows the prompt of the variant, waits for one key; false on Esc (nothing
// is sent), otherwise shows the wait message and returns true. The colours
// end at 7 on 8. textRowFactor places loopcheck's graph prompt.
bool askPrinterReady(Pc& pc, PrinterPrompt variant, float textRowFactor = 1.0f);

// Sets the channel's line width to 255 and starts a job. When the
// destination cannot be opened, shows the reason on `messageRow`, waits for a
// key and returns false.
bool openPrinter(Pc& pc, int messageRow = 25);
// Ends the job. When it did not reach the destination whole (a full disk,
// a print command that ended early), shows the reason on `messageRow`,
// waits for a key and returns false.
bool closePrinter(Pc& pc, int messageRow = 25);

// Sends 27, 65, 13, 10.
void beginTextPrintout(Pc& pc);

// Blanks that move a line that holds `lineSoFar` to `column` (from 1), as
// TAB does; one blank when the line is already past it.
std::string tabTo(std::string_view lineSoFar, int column);
// Blanks to the start of the next 14-column print zone (1, 15, 29, ...).
std::string nextZone(std::string_view lineSoFar);

// The common heading of a text printout, each line ended by CR LF: the
// title line, "File:" sourceFile then at the next print zone "Title: " and
// the network title, a rule of ruleWidth characters 196, the column heading,
// another rule.
std::string printedHeading(std::string_view titleLine, std::string_view sourceFile,
                           std::string_view networkTitle, std::string_view columnHeading, int ruleWidth = 80);

// A screen rectangle for the bit-image dump, in screen pixels of the
// current mode, and how it is printed.
struct GraphDump {
    int x0_px = 0, y0_px = 0, x1_px = 0, y1_px = 0;
    int density = 6;                      // m of ESC * m
    int marginWidth = 0;                  // blanks before every band
    std::vector<std::string> titleLines;  // printed before the picture
    // Text sent after the closing command of a completed dump, in the same
    // job (loopcheck's axis-scale line under the plot).
    std::string closingText;
    PrinterPrompt prompt = PrinterPrompt::LoopcheckGraph;
    float textRowFactor = 1.0f;
};

// The dump parameters of the two programs. tolscan dumps the whole graph
// screen; loopcheck the plot area given in the 640 x 200 layout. The
// rectangle and margin scale with xScale and yScale; the density and the
// prompt's rows follow the mode (platform/video_mode.h).
GraphDump tolscanGraphDump(const DisplaySettings& display);
GraphDump loopcheckGraphDump(int x0, int y0, int x1, int y1, const DisplaySettings& display);

// The dot pattern of pixel column x in band b (rows y0 + 8b + 1 ... + 8):
// top pixel the most significant bit, every non-background pixel one set
// bit. A pattern of 13 is returned as 14.
int bandPattern(const Display& d, int x_px, int y0_px, int band);

enum class DumpResult { Cancelled, PrinterFailed, Interrupted, Completed };

// Prompt (graph variant), then the bands from top to bottom, one bit-image
// command per pixel column; Esc pressed between two bands stops the dump
// (the closing command is then not sent).
DumpResult dumpGraph(Pc& pc, const GraphDump& dump);

}  // namespace koru
