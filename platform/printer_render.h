// Printer destinations that turn every printout into pictures as its job
// ends: --printer-pdf FILE (one PDF holding the printouts of the run, page
// after page, rewritten after each job) and --printer-png PREFIX (one
// picture a page, PREFIX-1.png, PREFIX-2.png, ... counted through the run).
// Each job starts on a new page, from the printer's power-on state.
#pragma once

#include <memory>
#include <string>

#include "platform/printer_port.h"

namespace koru {

struct PrinterPictures {
    std::string pdf;        // --printer-pdf FILE
    std::string pngPrefix;  // --printer-png PREFIX
    double pngDpi = 144;
    bool any() const { return !pdf.empty() || !pngPrefix.empty(); }
};

// A destination that renders each job into the pictures and also passes
// the bytes on to `raw` (none when raw is null).
std::unique_ptr<PrinterPort> makeRenderingPrinter(std::unique_ptr<PrinterPort> raw, const PrinterPictures& pictures);

// The printer of a run's options: the bytes go to the file or command of
// `raw`; with pictures asked for and neither --printer nor
// --printer-command given, only the pictures are made.
std::unique_ptr<PrinterPort> makePrinter(const PrinterOptions& raw, const PrinterPictures& pictures);

}  // namespace koru
