// koru-print: renders a printout saved from LPT1 (the ESC/P bytes of the
// programs' printer destination file) as PDF pages or PNG pictures.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/number_scan.h"
#include "platform/command_line.h"
#include "platform/escp_render.h"
#include "platform/file_read.h"

namespace {

// Turns a saved stream of printer bytes into PDF pages, PNG pictures or both. The command line is
// checked in full before any input is read. The bytes then come from a file or standard input
// under one size limit, are interpreted into pages, and go to the writers together with the font.
// A wrong command line leaves as a thrown UsageError, while a failure in reading, interpreting or
// writing goes through fail() and returns 1. Standard output carries only the results, and notes
// and errors go to standard error.
const char* const kUsage =
    "Usage: koru-print JOB.PRN [--pdf OUT.pdf] [--png PREFIX] [--dpi N]\n"
    "Renders the ESC/P bytes sent to the printer port LPT1 (for example the\n"
    "LPT1.PRN a program writes) as a 9-pin dot-matrix printer printed them on\n"
    "8.5 x 11 inch paper. JOB.PRN '-' reads standard input (at most 256 MB, as\n"
    "a file). Printouts appended\n"
    "to one file print on as one stream, as on continuous paper; a program run\n"
    "with --printer-pdf or --printer-png starts each printout on a new page.\n"
    "\n"
    "  --pdf OUT.pdf   one PDF page per printed page\n"
    "  --png PREFIX    one picture per page: PREFIX-1.png, PREFIX-2.png, ...\n"
    "  --dpi N         dots per inch of the pictures (default 144)\n"
    "  --max-pages N   refuse a printout of more than N pages (default 1000)\n"
    "  --help, --version\n"
    "\n"
    "Rendered: CR, LF, FF, ESC A n (n/72 inch line spacing), ESC 0/1/2/3/+/J,\n"
    "ESC @, the bit images ESC * m (m = 0 ... 7), ESC K/L/Y/Z and ESC ^, and\n"
    "text at 10 characters per inch in code page 437 with the PC's 8 x 8\n"
    "font (console-setup-linux, built into the program); the\n"
    "symbols below 32 (arrows) through ESC ( ^ and ESC I 1. Other\n"
    "commands are skipped; each kind is noted once on standard error.\n"
    "\n"
    "Options take their value as \"--pdf out.pdf\" or \"--pdf=out.pdf\".\n"
    "Exit status: 0 when the pages are written, 1 when the printout cannot be\n"
    "read or a page cannot be written, 2 for a wrong command line.\n";

const char* const kSynopsis = "koru-print JOB.PRN [--pdf OUT.pdf] [--png PREFIX] [--dpi N] [--max-pages N]";

// A name added here also needs its branch in printMain, whose chain passes over a name it does not
// know without a word, and its line in both usage texts.
constexpr koru::KnownOption kOptions[] = {{"pdf", true}, {"png", true}, {"dpi", true}, {"max-pages", true}};

// A printer file gathers job after job: a larger limit than for data, for
// a file and for standard input alike.
constexpr uint64_t kPrintoutReadLimit = uint64_t(256) << 20;

// Standard input up to the limit; nullopt when it holds more.
// It is gathered in blocks and joined at the end, so that an input past the
// limit is refused with no more than the limit held.
std::optional<std::string> readStandardInput(uint64_t limit) {
    constexpr size_t kBlock = size_t(1) << 20;
    std::vector<std::string> blocks;
    uint64_t total = 0;
    for (;;) {
        std::string block(kBlock, '\0');
        std::cin.read(block.data(), std::streamsize(kBlock));
        // The last read is usually short and sets the stream's fail state, so gcount tells how
        // much arrived. The read after it yields 0 bytes and ends the loop: 2.5 MB comes as blocks
        // of 1, 1 and 0.5 MB, then an empty one.
        block.resize(size_t(std::cin.gcount()));
        if (block.empty()) break;
        total += block.size();
        // Tested before the block is kept. Input of exactly the limit passes, one byte more is
        // refused.
        if (total > limit) return std::nullopt;
        blocks.push_back(std::move(block));
    }
    std::string bytes;
    bytes.reserve(size_t(total));
    for (const std::string& b : blocks) bytes += b;
    return bytes;
}

// Returns the exit status, so that a caller can report and leave in one statement.
int fail(const std::string& message) {
    std::cerr << "koru-print: " << message << "\n";
    return 1;
}

int printMain(int argc, char** argv) {
    using koru::UsageError;
    std::string job, pdf, png;
    double dpi = 144;
    size_t maxPages = koru::kDefaultPageLimit;
    const koru::CommandLine line = koru::parseCommandLine(argc, argv, kOptions);
    if (koru::answerHelpOrVersion(line, "koru-print", kUsage)) return koru::kExitSuccess;
    for (const koru::ParsedOption& o : line.options) {
        if (o.name == "pdf") {
            // An empty string means "not asked for" further down, so an empty value has to be
            // refused here.
            pdf = o.value;
            if (pdf.empty()) throw UsageError("--pdf needs a file name");
        } else if (o.name == "png") {
            png = o.value;
            if (png.empty()) throw UsageError("--png needs a prefix for the picture names");
        } else if (o.name == "dpi") {
            const std::optional<double> n = koru::parseNumber(o.value);
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // too.
            if (!n || !(*n >= 10 && *n <= 1200))
                throw UsageError("--dpi must be a number from 10 to 1200, not '" + o.value + "'");
            dpi = *n;
        } else if (o.name == "max-pages") {
            const std::optional<double> n = koru::parseNumber(o.value);
            // The range is tested before the whole-number check, and both before the cast to
            // size_t: 2.5 is refused by floor, 1e9 by the range.
            if (!n || !(*n >= 1 && *n <= 1e6) || *n != std::floor(*n))
                throw UsageError("--max-pages must be a whole number from 1 to 1000000, not '" + o.value + "'");
            maxPages = size_t(*n);
        }
    }
    if (line.operands.size() > 1)
        throw UsageError("one printout at a time: '" + line.operands[0] + "' and '" + line.operands[1] + "'");
    if (line.operands.empty()) throw UsageError("no printout named");
    job = line.operands[0];
    if (pdf.empty() && png.empty()) throw UsageError("say what to write: --pdf OUT.pdf and/or --png PREFIX");

    std::string bytes;
    if (job == "-") {
        std::optional<std::string> read = readStandardInput(kPrintoutReadLimit);
        if (!read) return fail("standard input holds more than 256 MB, the limit for a printout");
        bytes = std::move(*read);
    } else {
        std::string why;
        std::optional<std::string> read = koru::readRegularFile(job, &why, kPrintoutReadLimit);
        if (!read) return fail("cannot read " + job + ": " + why);
        bytes = std::move(*read);
    }
    const std::string name = job == "-" ? "standard input" : job;
    if (bytes.empty()) return fail(name + " is empty: there is no printout to render");

    koru::Printout printout = koru::interpretEscp(bytes, maxPages);
    // Checked before either writer runs, so a printout that is too long leaves no partial output.
    if (printout.pastPageLimitAt) {
        return fail(name + " passes " + std::to_string(maxPages) + " pages at byte " +
                    std::to_string(*printout.pastPageLimitAt) +
                    ": nothing written (--max-pages N renders a longer printout)");
    }
    for (const std::string& note : printout.notes) std::cerr << "koru-print: " << name << ": " << note << "\n";

    std::string fontProblem;
    // The font may be null here. That stops the run only when some page holds characters; a
    // printout of dot graphics alone goes on without it.
    const koru::Font* font = koru::printerFont(&fontProblem);
    bool hasText = false;
    for (const auto& page : printout.pages) hasText = hasText || !page.chars.empty();
    if (hasText && !font) return fail("the printout has text but the font is missing: " + fontProblem);

    std::string error;
    if (!pdf.empty()) {
        if (!koru::writePrintoutPdf(printout.pages, pdf, font, &error)) return fail(error);
        // A printout without pages is counted as one page, as in the PNG branch below.
        const size_t n = std::max<size_t>(printout.pages.size(), 1);
        std::cout << pdf << ": " << n << (n == 1 ? " page\n" : " pages\n");
    }
    if (!png.empty()) {
        std::vector<std::string> written;
        // This takes the pages out of `printout`, so the PDF branch, which reads them, has to come
        // first.
        std::vector<koru::PrintedPage> pages = std::move(printout.pages);
        if (pages.empty()) pages.emplace_back();  // a printout of blank paper
        // The names are printed only once the whole set has succeeded. A PDF written above stays
        // when this fails.
        if (!koru::writePrintoutPngs(pages, png, dpi, font, 1, &written, &error)) return fail(error);
        for (const auto& w : written) std::cout << w << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // printMain does not catch the UsageError it throws, so it runs inside runTool, which is also
    // given the synopsis.
    return koru::runTool("koru-print", kSynopsis, [&] { return printMain(argc, argv); });
}
