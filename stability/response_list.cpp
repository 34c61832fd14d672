/*
 * Evaluates the frequency response at each grid point and lists it on the screen page by page,
 * keeping each result in the caller's table as it goes. The text of a line is built apart from the
 * display, by small field functions that turn a response's mark into words where a number would
 * mislead. Saving reads the stored table rather than evaluating again, and it is offered only
 * after the loop has passed the last grid point, so the saved values are those listed.
 */
#include "stability/response_list.h"

#include "common/number_format.h"
#include "common/printer_output.h"
#include "common/screen_kit.h"

namespace koru {

namespace {

// Rows 3 to 24 hold the list, between the two heading rows and the prompt on row 25; the clearing
// loop in showResponseList relies on the same bounds.
constexpr int kLinesPerPage = 22;

// The mark is tested first because decibels has a meaning only for ResponseMark::none.
std::string decibelField(const Response& r) {
    switch (r.mark) {
    case ResponseMark::infinite: return "(    +infinity";
    case ResponseMark::zero: return "(    -infinity";
    case ResponseMark::undefined: return "(    undefined";
    case ResponseMark::none: break;
    }
    return formatPicture("(  +####.#####", decibels(r.magnitude));
}

// Infinite and zero magnitudes still print a phase; a stored 270 is shown as -90.
std::string phaseField(const Response& r) {
    if (r.mark == ResponseMark::undefined) return "     ---  )";
    return formatPictureSingle("+###.###  )", shownPhase(r.phase));
}

void ensureTableFits(ResponseTable& table, const std::vector<float>& grid) {
    if (table.pointCount() != static_cast<int>(grid.size()))
        table = ResponseTable::forPoints(static_cast<int>(grid.size()));
}

}  // namespace

std::string responseListHeading(std::string_view frequencyLabel) {
    std::string s = "Num      f (" + std::string(frequencyLabel) + ")";
    s += tabTo(s, 35);
    s += "(  |P(jw)| (db)   ,    TH(degree)  )";
    return s;
}

std::string responseListLine(int i, float x, const Response& r) {
    std::string s = " " + std::to_string(i) + " .";
    s += tabTo(s, 10);
    s += formatPictureSingle("##.#####^^^^", x);
    s += tabTo(s, 35);
    s += decibelField(r);
    s += tabTo(s, 60);
    s += phaseField(r);
    return s;
}

std::vector<GraphLine> responseGraphLines(const std::vector<float>& grid, float normalizingFrequency,
                                          const ResponseTable& table) {
    std::vector<GraphLine> lines;
    // The shorter length bounds the loop, so neither vector is read past its end when their sizes
    // differ.
    const int n = std::min(static_cast<int>(grid.size()), table.pointCount());
    lines.reserve(static_cast<size_t>(n));
    for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
        const Response& r = table.points[k];
        lines.push_back({grid[k] * normalizingFrequency, r.magnitude, r.phase});
    }
    return lines;
}

// Esc at a page prompt returns at once: points not yet reached keep what the table held before, or
// 0 if it was just recreated.
void showResponseList(Pc& pc, const NetworkFunction& fn, const std::vector<float>& grid, ResponseTable& table,
                      std::string_view frequencyLabel) {
    Display& d = pc.display();
    ensureTableFits(table, grid);
    d.resetTextWindow();
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    writeAt(d, 1, 1, responseListHeading(frequencyLabel));
    writeAt(d, 2, 1, rule(80));
    d.locate(3, 1);

    int onPage = 0;
    for (int i = 1; i <= static_cast<int>(grid.size()); ++i) {
        const float x = grid[size_t(i - 1)];
        const Response r = evaluateResponse(fn, x);
        table.points[size_t(i - 1)] = r;
        d.print(responseListLine(i, x, r));
        d.newLine();
        // A full page prompts even when no points remain: with 44 points the second prompt is
        // followed by an empty page and the legend.
        if (++onPage < kLinesPerPage) continue;

        onPage = 0;
        d.setColor(kHighlightFg, kHighlightBg);
        writeAt(d, 25, 1, " [A key]:Continue.       [Esc]:Exit.");
        d.setColor(kNormalFg, kNormalBg);
        // Keys typed while the page was filling are dropped, so they can't dismiss it unread.
        pc.flushKeys();
        if (pc.waitKey() == keys::kEsc) return;
        for (int row = 3; row <= 24; ++row) writeAt(d, row, 1, std::string(80, ' '));
        d.setColor(kHighlightFg, kHighlightBg);
        writeAt(d, 25, 1, std::string(79, ' '));
        d.setColor(kNormalFg, kNormalBg);
        d.locate(3, 1);
    }

    writeLegendRow(d, " [S]: Save List of Values in File              [Esc]: Exit");
    d.setColor(kNormalFg, kNormalBg);
    for (;;) {
        std::string key = pc.waitKey();
        if (key == "S" || key == "s") {
            saveGraphData(pc, fn.sourceFile, responseGraphLines(grid, fn.params[BlockEntry::NormalizingFrequency], table));
            return;
        }
        if (key == keys::kEsc) return;
    }
}

}  // namespace koru
