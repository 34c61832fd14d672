/*
 * Evaluates the function over the grid while building the list as one string, and sends that
 * string in a single write once the printer prompt and the open have both succeeded.
 */
#include "stability/printed_list.h"

#include "common/printer_output.h"
#include "common/screen_kit.h"
#include "stability/response_list.h"

namespace koru {

std::string printedResponseList(const NetworkFunction& fn, const std::vector<float>& grid, ResponseTable& table,
                                std::string_view frequencyLabel) {
    // The loop stores by index, so the sizes must agree first. A table that already fits keeps its
    // end rows; replacing it discards them too.
    if (table.pointCount() != static_cast<int>(grid.size()))
        table = ResponseTable::forPoints(static_cast<int>(grid.size()));
    std::string out = printedHeading(std::string(29, ' ') + "*** STABILITY ***", fn.sourceFile, fn.title,
                                     responseListHeading(frequencyLabel));
    for (int i = 1; i <= static_cast<int>(grid.size()); ++i) {
        const float x = grid[size_t(i - 1)];
        const Response r = evaluateResponse(fn, x);
        table.points[size_t(i - 1)] = r;
        out += responseListLine(i, x, r) + "\r\n";
    }
    out += rule(80) + "\r\n";
    return out;
}

void printResponseList(Pc& pc, const NetworkFunction& fn, const std::vector<float>& grid, ResponseTable& table,
                       std::string_view frequencyLabel) {
    // Either early return comes before the list is built, so `table` is then left unchanged.
    if (!askPrinterReady(pc, PrinterPrompt::List)) return;
    if (!openPrinter(pc)) return;
    beginTextPrintout(pc);
    pc.printer().write(printedResponseList(fn, grid, table, frequencyLabel));
    closePrinter(pc);
}

}  // namespace koru
