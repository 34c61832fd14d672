/*
 * Builds the text of the realizability panel as data, without drawing anything.
 * layoutRealizability always makes the pole list first, then adds a page for each failed test in a
 * fixed order, and puts the verdict on whichever page ends up last. PageWriter appends texts to a
 * page with a shared column and verdict row. Texts are drawn in the order they were added, so
 * blanks must come before the words that replace them.
 */
#include "stability/realizability_panel.h"

#include <algorithm>

#include "common/number_format.h"

namespace koru {

namespace {

const std::string blankRow(29, ' ');
constexpr int firstListRow = 7;

class PageWriter {
public:
    PageWriter(const NetworkFunction& fn, int column, int verdictRow)
        : fn_(fn), column_(column), verdictRow_(verdictRow) {}

    void at(RealizabilityPage& page, int row, const std::string& text) const {
        page.texts.push_back(PanelText{row, column_, text});
    }

    // Poles by number (1-based) from row 7, up to the row above the verdict.
    void poles(RealizabilityPage& page, const std::vector<int>& numbers) const {
        // The verdict row itself is excluded: with verdictRow 23 there are 16 rows, 7 to 22. Each
        // number must lie between 1 and fn_.poles.size(), as it is used as an index without a
        // check.
        const LineFit fit = fitLines(static_cast<int>(numbers.size()), verdictRow_ - firstListRow);
        int row = firstListRow;
        for (int i = 0; i < fit.shown; ++i)
            at(page, row++, realizabilityPoleText(fn_.poles[static_cast<size_t>(numbers[size_t(i)] - 1)]));
        if (fit.more) at(page, row, panelMoreText);
    }

    void clearRows(RealizabilityPage& page, int first, int last) const {
        for (int r = first; r <= last; ++r) at(page, r, blankRow);
    }

private:
    const NetworkFunction& fn_;
    int column_;
    int verdictRow_;
};

}  // namespace

std::string realizabilityVerdict(const RealizabilityReport& report) {
    // Both texts are 27 characters long, so either one covers the other completely.
    return report.stable() ? " The network is STABLE     " : " The network is UNSTABLE   ";
}

std::vector<RealizabilityPage> layoutRealizability(const NetworkFunction& fn,
                                                   const RealizabilityReport& report, int column,
                                                   int verdictRow) {
    const PageWriter w(fn, column, verdictRow);
    std::vector<RealizabilityPage> pages(1);

    // This reference is good only until the first emplace_back below, which may move the pages;
    // the list must be finished before then.
    RealizabilityPage& list = pages.front();
    w.at(list, 3, " Poles Of Network Function");
    w.at(list, 5, "     REAL       IMAGIN");
    w.at(list, 6, panelRule);
    // Taking the smaller count keeps the numbers within fn.poles when fewer poles are stored than
    // the degree suggests.
    const int m = std::min(fn.denominatorDegree(), static_cast<int>(fn.poles.size()));
    std::vector<int> all;
    for (int k = 1; k <= m; ++k) all.push_back(k);
    w.poles(list, all);

    if (report.failed(RealizabilityReport::positiveRealPart)) {
        RealizabilityPage& page = pages.emplace_back();
        w.clearRows(page, 3, 4);
        w.at(page, 3, "  Positive real-part roots");
        w.at(page, 4, " are found");
        w.poles(page, report.positivePoles);
    }
    if (report.failed(RealizabilityReport::doubleImaginaryPole)) {
        RealizabilityPage& page = pages.emplace_back();
        w.clearRows(page, 3, 4);
        w.at(page, 3, "   Double poles found");
        w.at(page, 4, " on imaginary axis ");
        w.poles(page, {report.firstDoublePole, report.secondDoublePole});
    }
    if (report.failed(RealizabilityReport::degreeExcess)) {
        RealizabilityPage& page = pages.emplace_back();
        // Row 3 stays blank here, since the message starts at row 4.
        w.clearRows(page, 3, 6);
        w.at(page, 4, " The degree of conurator    ");
        w.at(page, 5, "exceed the degree of the ");
        w.at(page, 6, "deconurator by " + formatSingle(static_cast<float>(report.excess)));
    }
    // With no failed test this is the pole list itself.
    w.at(pages.back(), verdictRow, realizabilityVerdict(report));
    return pages;
}

}  // namespace koru
