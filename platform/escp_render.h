// A picture of what a 9-pin dot-matrix printer makes of an ESC/P byte
// stream: the printouts of LPT1 as pages that can be looked at (PNG) and
// shared (PDF).
//
// The stream is first interpreted into pages of marks (characters and
// bit-image dots at their positions on the paper), then the pages are drawn
// with cairo (platform/printout/escp_draw.cpp: the library
// koru_printout_draw, and the plugin koru-printout.so of the programs'
// printers, platform/printout_plugin.h). Positions are integers in units of 1/2160 inch, which holds
// every pitch exactly: the bit-image densities (60, 120, 240, 80, 72, 90 and
// 144 dots per inch), the 1/72 inch pin spacing, the 1/216 inch feeds and
// the 10 characters per inch of the text.
//
// What is rendered:
//   CR, LF (also returns the carriage, as ESC/P printers do), FF, VT (as LF),
//   BS, HT (tab stops every 8 columns)
//   ESC A n    line spacing n/72 inch      ESC 0 / 1 / 2  1/8, 7/72, 1/6 inch
//   ESC 3 n    line spacing n/216 inch     ESC J n        feed n/216 inch now
//   ESC + n    line spacing n/360 inch     ESC @          reset
//   ESC * m nL nH data  8-dot bit image, m = 0 ... 7 (60, 120, 120, 240, 80,
//              72, 90, 144 dots per inch); one byte a column, top pin in
//              the most significant bit; ESC K, L, Y, Z are m = 0 ... 3
//   ESC ^ m nL nH data  9-dot bit image (two bytes a column), m = 0 or 1
//   text       a fixed pitch of 10 characters per inch, code page 437 (the
//              printer's PC graphics table: box drawing, accents, Greek)
//   ESC ( ^ nL nH data  the data printed as characters, control codes too
//              (the arrows 24 ... 27 and the other symbols below 32)
//   ESC I n    n = 1: the codes below 32 that are no commands (0 ... 6,
//              16, 21 ... 23, 25, 26, 28 ... 31) print as characters
// Other commands are skipped with their parameters (the lengths of the
// common ESC/P commands are known; an unknown ESC x is taken to have one
// parameter byte) and each kind is reported once in the notes.
//
// The paper is 8.5 x 11 inch. Printing starts a quarter inch from the left
// and the top edge; a line is 8 inch long (80 characters; text beyond it
// goes on the next line, dots beyond it are dropped); a line that would
// reach below a quarter inch from the bottom edge goes to the top of the
// next page, as continuous paper would give it on the next sheet.
//
// Text is drawn with the PC's 8 x 8 bitmap font (platform/font.h), one font
// pixel a printer dot: 8 dots across a character cell of 1/10 inch and 8
// pins of 1/72 inch down, so that text looks as the 9-pin printer printed
// it and a rule of character 196 joins from cell to cell. Every dot is a
// round dot of 1/72 inch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/png.h"

namespace koru {

namespace escp {
inline constexpr int kUnitsPerInch = 2160;
inline constexpr int kPaperWidth = 8 * kUnitsPerInch + kUnitsPerInch / 2;  // 8.5 inch
inline constexpr int kPaperHeight = 11 * kUnitsPerInch;
inline constexpr int kLeftEdge = kUnitsPerInch / 4;  // the first column
inline constexpr int kLineLength = 8 * kUnitsPerInch;
inline constexpr int kTopOfForm = kUnitsPerInch / 4;  // the first line of a page
inline constexpr int kBottomLimit = kPaperHeight - kUnitsPerInch / 4;
inline constexpr int kPinPitch = kUnitsPerInch / 72;  // 1/72 inch between pins
inline constexpr int kDotSize = kPinPitch;            // diameter of a dot
inline constexpr int kCharWidth = kUnitsPerInch / 10;
inline constexpr int kFontDotPitch = kCharWidth / 8;  // dots of a character
inline constexpr int kHeadHeight = 8 * kPinPitch;     // height of one pass

// Horizontal pitch of ESC * density m (0 ... 7) in units; 0 for others.
int bitImagePitch(int density);
}  // namespace escp

// A character printed with its cell's top-left corner at (x, y).
struct PrintedChar {
    int x = 0;
    int y = 0;
    uint8_t code = 0;  // code page 437
};

// A bit-image dot: x is the head position of its column, y the top of its
// pin. The dot is drawn escp::kDotSize across from there.
struct PrintedDot {
    int x = 0;
    int y = 0;
};

struct PrintedPage {
    std::vector<PrintedChar> chars;  // blanks are not kept
    std::vector<PrintedDot> dots;
};

struct Printout {
    std::vector<PrintedPage> pages;  // empty when nothing was printed
    std::vector<std::string> notes;  // skipped commands, one line each kind
    // The byte whose mark would fall on the page after the page limit; the
    // stream was not interpreted further.
    std::optional<size_t> pastPageLimitAt;
};

// The pages a printout may have unless told otherwise (koru-print
// --max-pages): far more than any job of the programs, far fewer than a
// stream of form feeds would make.
inline constexpr size_t kDefaultPageLimit = 1000;

// Interprets an ESC/P byte stream from the printer's power-on state, up to
// `pageLimit` pages.
Printout interpretEscp(std::string_view bytes, size_t pageLimit = kDefaultPageLimit);

// The page as a white picture with black dots at dpi dots per inch. A null
// font leaves the characters out.
RgbImage renderPrintedPage(const PrintedPage& page, double dpi, const Font* font);

// Writes the pages as PREFIX-N.png, N counted from firstNumber; the names
// written are added to *written. False with a reason naming the file.
bool writePrintoutPngs(const std::vector<PrintedPage>& pages, const std::string& prefix, double dpi,
                       const Font* font, int firstNumber = 1, std::vector<std::string>* written = nullptr,
                       std::string* error = nullptr);

// Writes the pages as one PDF of 8.5 x 11 inch pages (through a temporary
// file in the same folder and a rename). No pages give one blank page.
bool writePrintoutPdf(const std::vector<PrintedPage>& pages, const std::string& path, const Font* font,
                      std::string* error = nullptr);

// The font the printouts use (the 8 row font); nullptr, with the reason in
// *problem, when it is missing.
const Font* printerFont(std::string* problem = nullptr);

}  // namespace koru
