// The entry of the printout pictures plugin (platform/printout_plugin.h);
// the only symbol it exports.
#include "platform/printout_plugin.h"

extern "C" __attribute__((visibility("default"))) const koru::PrintoutDrawing* koru_printout_drawing() {
    static const koru::PrintoutDrawing drawing{&koru::writePrintoutPdf, &koru::writePrintoutPngs};
    return &drawing;
}
