// The entry of the printout pictures plugin (koru-printout.so,
// platform/printout/): the cairo drawing of platform/escp_render.h for the
// printers of platform/printer_render.h.
#pragma once

#include "platform/escp_render.h"

namespace koru {
inline constexpr const char* kPrintoutPlugin = "koru-printout";
inline constexpr const char* kPrintoutPluginEntry = "koru_printout_drawing";
struct PrintoutDrawing {
    decltype(&writePrintoutPdf) writePdf;
    decltype(&writePrintoutPngs) writePngs;
};
using PrintoutPluginEntry = const PrintoutDrawing* (*)();
}  // namespace koru
