// The layouts of the margins, criterion and realizability panels: rows,
// columns, texts, marks, and lists that never run past their last row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "loop_fixtures.h"
#include "stability/criterion_panel.h"
#include "stability/margins_panel.h"
#include "stability/realizability_panel.h"

namespace koru {
namespace {

using test::makeFunction;

// Both factors are 2, where the plot transform compresses nothing, so the expected mark centres
// below are plain polar coordinates. The window reaches from -4 to 4 in x and from -2 to 2 in y.
const PlotFrame frame{4.0f, 2.0f, 2, 2};

MarginList listOf(std::vector<MarginRow> rows) {
    MarginList l;
    l.rows = std::move(rows);
    return l;
}

// The rows differ only in their frequency, 1 to count. The phase tells the lists apart.
MarginList manyRows(int count, float phase) {
    std::vector<MarginRow> rows;
    for (int i = 1; i <= count; ++i) rows.push_back(MarginRow{float(i), 0.5f, phase});
    return listOf(rows);
}

// The text written last at a place: what the screen shows there.
const PanelText* textAt(const std::vector<PanelText>& texts, int row, int column) {
    // The scan goes on after a match, so the last text at a place wins, as later printing covers
    // earlier printing. The pointer leads into the caller's vector and must not outlive it.
    const PanelText* found = nullptr;
    for (const PanelText& t : texts)
        if (t.row == row && t.column == column) found = &t;
    return found;
}

std::string rowText(const std::vector<PanelText>& texts, int row, int column = 51) {
    const PanelText* t = textAt(texts, row, column);
    return t ? t->text : "<none>";
}

// An empty list gives 0, which is no screen row.
int lastRowOf(const std::vector<PanelText>& texts) {
    int last = 0;
    for (const PanelText& t : texts) last = std::max(last, t.row);
    return last;
}

// One result in each of the three lists shows the whole layout, one text per row from 3 to 11. The
// two axis lists follow each other under a single gain header.
TEST(MarginsPanel, SectionsRowsAndMarks) {
    Margins m;
    m.unitCrossings = listOf({{1.7320508f, 1.0f, 300.0f}});
    m.axis.positive = listOf({{zeroFrequencyMark, 2.0f, 0.0f}});
    m.axis.negative = listOf({{1.7320508f, 0.125f, 180.0f}});
    const MarginsPanel p = layoutMarginsPanel(m, frame, 1.0f, "x 1KHz", 51, 23);

    EXPECT_EQ(rowText(p.texts, 3), "     --- PHASE MARGINS ---");
    EXPECT_EQ(rowText(p.texts, 4), "f(x 1KHz)   |H(jw)|(db)  TH");
    EXPECT_EQ(rowText(p.texts, 5), std::string(29, '-'));
    // The leading \x10 is the code page 437 pointer that marks a result line. A phase of 300 is
    // shown as 300 - 360 = -60.
    EXPECT_EQ(rowText(p.texts, 6), "\x10 1.73E+00" + marginMagnitudeText(1.0f) + "  -60.00");
    // This title starts at column 56, while the phase title starts at 51 and carries five leading
    // spaces; both line up on the screen.
    EXPECT_EQ(rowText(p.texts, 7, 56), "--- GAIN MARGINS ---");
    EXPECT_EQ(rowText(p.texts, 8), "f(x 1KHz)   |H(jw)|(db)  TH");
    EXPECT_EQ(rowText(p.texts, 9), std::string(29, '-'));
    // The zero frequency mark prints as +0 instead of a number. Magnitudes are shown in decibels:
    // 20 log10(2) = 6.02, and 0.125 in the next row gives -18.1.
    EXPECT_EQ(rowText(p.texts, 10), "\x10  +0        6.02E+00   +0.00");
    EXPECT_EQ(rowText(p.texts, 11), "\x10 1.73E+00  -1.81E+01 +180.00");
    EXPECT_EQ(p.texts.size(), 9u);
    EXPECT_EQ(p.titleBands, (std::vector<int>{3, 7}));

    // One mark per result line, leaders to the right edge at the row's height.
    ASSERT_EQ(p.marks.size(), 3u);
    // Marks come in the order of the result lines: phase margins, then positive, then negative
    // axis crossings.
    EXPECT_FLOAT_EQ(p.marks[0].radius, 4.0f / 70.0f);
    EXPECT_NEAR(p.marks[0].centre.x, 0.5, 1e-5);  // 1 at -60 degrees
    EXPECT_NEAR(p.marks[0].centre.y, -std::sqrt(3.0) / 2, 1e-5);
    EXPECT_FLOAT_EQ(p.marks[0].leaderEnd.x, 4.0f);
    // The result stands in row 6, four rows below row 2, which is level with the window's top. The
    // window's height of 4 covers 23 row steps, so the leader ends at 2 - 4 * 4 / 23. The last
    // mark belongs to row 11, hence the 9.
    EXPECT_FLOAT_EQ(p.marks[0].leaderEnd.y, 2.0f - 4.0f * 4.0f / 23.0f);
    EXPECT_NEAR(p.marks[1].centre.x, 2.0, 1e-6);
    EXPECT_NEAR(p.marks[2].centre.x, -0.125, 1e-6);
    EXPECT_FLOAT_EQ(p.marks[2].leaderEnd.y, 2.0f - 4.0f * 9.0f / 23.0f);
}

// Row 2 maps to the top edge and row 25 to the bottom at factor 1. The factor stretches the number
// of rows: at 1.2 the window covers 27.6 row steps, so row 14 ends at 2 - 48 / 27.6 = 0.26.
TEST(MarginsPanel, LeaderEndsSpanTheWindowOverTheTextRows) {
    EXPECT_FLOAT_EQ(leaderEnd(frame, 2, 1.0f).y, 2.0f);
    EXPECT_FLOAT_EQ(leaderEnd(frame, 25, 1.0f).y, -2.0f);
    EXPECT_FLOAT_EQ(leaderEnd(frame, 14, 1.2f).y, 2.0f - 4.0f * 12.0f / (23.0f * 1.2f));
}

// An infinite magnitude has no place at its true distance, so its mark sits on the edge at its
// phase, here (4, 0), and the line reads +oo instead of decibels.
TEST(MarginsPanel, InfiniteMagnitudeIsMarkedAtTheWindowEdge) {
    Margins m;
    m.axis.positive = listOf({{zeroFrequencyMark, infinityMark, 0.0f}});
    const MarginsPanel p = layoutMarginsPanel(m, frame, 1.0f, "w/wo", 51, 23);
    ASSERT_EQ(p.marks.size(), 1u);
    EXPECT_FLOAT_EQ(p.marks[0].centre.x, 4.0f);
    EXPECT_NEAR(p.marks[0].centre.y, 0.0f, 1e-6);
    EXPECT_EQ(rowText(p.texts, 8), "\x10  +0         +oo       +0.00");
}

// An empty section drops its header and rule and takes two rows, so the gain title moves up to row
// 5.
TEST(MarginsPanel, EmptySectionsSayNoOneFound) {
    const MarginsPanel p = layoutMarginsPanel(Margins{}, frame, 1.0f, "w/wo", 51, 23);
    EXPECT_EQ(rowText(p.texts, 4), " No One Found ");
    EXPECT_EQ(rowText(p.texts, 5, 56), "--- GAIN MARGINS ---");
    EXPECT_EQ(rowText(p.texts, 6), " No One Found ");
    EXPECT_EQ(p.titleBands, (std::vector<int>{3, 5}));
    EXPECT_TRUE(p.marks.empty());
}

// The empty positive list takes no row of its own: title, header and rule fill rows 5 to 7, and
// the negative result follows at once. With the label "w/wo" the header names P(jw), where "x
// 1KHz" gives H(jw).
TEST(MarginsPanel, OnlyNegativeCrossingsHaveOneHeader) {
    Margins m;
    m.axis.negative = listOf({{1.7320508f, 0.125f, 180.0f}});
    const MarginsPanel p = layoutMarginsPanel(m, frame, 1.0f, "w/wo", 51, 23);
    EXPECT_EQ(rowText(p.texts, 6), "f(w/wo)   |P(jw)|(db)  TH");
    EXPECT_EQ(rowText(p.texts, 7), std::string(29, '-'));
    EXPECT_EQ(rowText(p.texts, 8).substr(0, 10), "\x10 1.73E+00");
    EXPECT_EQ(lastRowOf(p.texts), 8);
}

// Nineteen results in every list: both sections keep their titles, every
// line stays above the key legend, cut lists end with "more...", and only
// listed results are marked.
TEST(MarginsPanel, ManyResultsStayOnTheScreen) {
    // Rows 3 to 23 hold 21 lines. Two titles, headers and rules take 6 and the two "more..." lines
    // take 2, which leaves 13 results out of 57.
    Margins m;
    m.unitCrossings = manyRows(19, 300.0f);
    m.axis.positive = manyRows(19, 10.0f);
    m.axis.negative = manyRows(19, 170.0f);
    // The second pair is a taller text screen, where the row factor and the last usable row grow
    // together.
    for (auto [factor, lastRow] : {std::pair{1.0f, 23}, std::pair{1.2f, 28}}) {
        const MarginsPanel p = layoutMarginsPanel(m, frame, factor, "w/wo", 51, lastRow);
        EXPECT_EQ(lastRowOf(p.texts), lastRow);
        int more = 0, results = 0;
        for (const PanelText& t : p.texts) {
            more += t.text == panelMoreText;
            results += t.text[0] == '\x10';
        }
        EXPECT_EQ(more, 2);
        // A mark for a result that was cut would have a leader pointing at no line, so marks and
        // printed results must agree in number.
        EXPECT_EQ(static_cast<int>(p.marks.size()), results);
        EXPECT_EQ(p.titleBands.size(), 2u);
        EXPECT_EQ(rowText(p.texts, p.titleBands[1], 56), "--- GAIN MARGINS ---");
        // Rows are used one after the other, none twice.
        std::vector<int> rows;
        // This relies on the texts being stored from top to bottom; the list is not sorted first.
        for (const PanelText& t : p.texts) rows.push_back(t.row);
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], rows[i - 1] + 1);
    }
}

// The phase section ends at row 7, and the gain title, header and rule take rows 8 to 10. Rows 11
// to 23 then hold 12 results and the closing line, which with the 2 phase results makes 14 marks.
TEST(MarginsPanel, FewPhaseMarginsLeaveTheRestToTheGainMargins) {
    Margins m;
    m.unitCrossings = manyRows(2, 300.0f);
    m.axis.positive = manyRows(19, 10.0f);
    const MarginsPanel p = layoutMarginsPanel(m, frame, 1.0f, "w/wo", 51, 23);
    // Rows 3 ... 23: 5 fixed lines, 2 phase results, 13 gain lines (12 + more).
    EXPECT_EQ(p.marks.size(), 14u);
    EXPECT_EQ(rowText(p.texts, 23), panelMoreText);
}

// Only the bounds' texts and the verdict are set; the other fields keep their defaults.
CriterionRow row(const std::string& upper, const std::string& lower, bool stable) {
    CriterionRow r;
    r.upper.text = upper;
    r.lower.text = lower;
    r.stable = stable;
    return r;
}

// The arguments after the rows are the left column, the first row and the last row. Rule, header
// and rule take rows 12 to 14, so results start at 15, with the lower bound 12 columns and the
// verdict 26 columns to the right of the upper bound.
TEST(CriterionPanel, HeaderAndColumns) {
    const std::vector<CriterionRow> rows = {row("    +oo", "+1.000E+00", true),
                                            row("+1.000E+00", "+0.000E+00", false),
                                            row("+0.000E+00", "   -oo", true)};
    const std::vector<PanelText> t = layoutCriterionTable(rows, 51, 12, 23);
    EXPECT_EQ(rowText(t, 12), std::string(29, '-'));
    EXPECT_EQ(rowText(t, 13), "   \x19  >  1/K  >  \x19     STABLE");
    EXPECT_EQ(rowText(t, 14), std::string(29, '-'));
    EXPECT_EQ(rowText(t, 15), "    +oo");
    EXPECT_EQ(rowText(t, 15, 63), "+1.000E+00");
    EXPECT_EQ(rowText(t, 15, 77), "YES");
    // The trailing blank makes NO as wide as YES.
    EXPECT_EQ(rowText(t, 16, 77), "NO ");
    EXPECT_EQ(rowText(t, 17, 63), "   -oo");
    EXPECT_EQ(lastRowOf(t), 17);
}

// Rows 15 to 23 have room for 9 results. With 12, the last line is given up for "more..." and 8
// results remain, down to row 22.
TEST(CriterionPanel, LongTableEndsWithMore) {
    std::vector<CriterionRow> rows(12, row("+1.000E+00", "+1.000E+00", true));
    const std::vector<PanelText> t = layoutCriterionTable(rows, 51, 12, 23);
    EXPECT_EQ(lastRowOf(t), 23);
    EXPECT_EQ(rowText(t, 23), panelMoreText);
    EXPECT_EQ(rowText(t, 22, 77), "YES");
    // Exactly as many rows as fit: no "more...".
    rows.resize(9);
    const std::vector<PanelText> fits = layoutCriterionTable(rows, 51, 12, 23);
    EXPECT_EQ(rowText(fits, 23, 77), "YES");
}

// Builds just the pole list and the two degrees, without coefficients. The denominator degree is
// the number of poles, counted from fn.poles because the parameter has already been moved from.
NetworkFunction withPoles(std::vector<Root> poles, int n) {
    NetworkFunction fn;
    fn.poles = std::move(poles);
    fn.params[BlockEntry::NumeratorDegree] = static_cast<float>(n);
    fn.params[BlockEntry::DenominatorDegree] = static_cast<float>(fn.poles.size());
    return fn;
}

// The test result and the layout must come from the same function, since the layout receives both.
std::vector<RealizabilityPage> pagesOf(const NetworkFunction& fn, int verdictRow = 23) {
    return layoutRealizability(fn, testRealizability(fn), 51, verdictRow);
}

// Poles are listed from row 7, while the verdict keeps its fixed row however short the list is.
TEST(RealizabilityPanel, StableListIsOnePage) {
    const NetworkFunction fn = withPoles({{-1, 0}, {-2, 1}, {-2, -1}}, 0);
    const auto pages = pagesOf(fn);
    ASSERT_EQ(pages.size(), 1u);
    const auto& t = pages[0].texts;
    EXPECT_EQ(rowText(t, 3), " Poles Of Network Function");
    EXPECT_EQ(rowText(t, 5), "     REAL       IMAGIN");
    EXPECT_EQ(rowText(t, 6), std::string(29, '-'));
    EXPECT_EQ(rowText(t, 7), " -1.00000E+00  +0.00000E+00 ");
    EXPECT_EQ(rowText(t, 8), " -2.00000E+00  +1.00000E+00 ");
    EXPECT_EQ(rowText(t, 9), " -2.00000E+00  -1.00000E+00 ");
    EXPECT_EQ(rowText(t, 23), " The network is STABLE     ");
}

// A failed test adds a page after the pole list. Its first text blanks row 3 over the panel's 29
// columns and the title comes later at the same place, so the order of the texts matters. Only the
// offending root is listed, not -1.
TEST(RealizabilityPanel, PositivePoleMessage) {
    const auto pages = pagesOf(withPoles({{-1, 0}, {0.5, 0}}, 0));
    ASSERT_EQ(pages.size(), 2u);
    const auto& t = pages[1].texts;
    EXPECT_EQ(t[0], (PanelText{3, 51, std::string(29, ' ')}));
    EXPECT_EQ(rowText(t, 4), " are found");
    EXPECT_EQ(rowText(t, 3), "  Positive real-part roots");
    EXPECT_EQ(rowText(t, 7), " +5.00000E-01  +0.00000E+00 ");
    EXPECT_EQ(rowText(t, 8), "<none>");
    EXPECT_EQ(rowText(t, 23), " The network is UNSTABLE   ");
}

// A conjugate pair counts as two different poles. Only the same pole twice fails, and then both
// copies are listed.
TEST(RealizabilityPanel, ImaginaryPoles) {
    // Once each: neither test fails.
    EXPECT_EQ(pagesOf(withPoles({{0, 1}, {0, -1}}, 0)).size(), 1u);
    const auto pages = pagesOf(withPoles({{-1, 0}, {0, 1}, {0, 1}}, 0));
    ASSERT_EQ(pages.size(), 2u);
    const auto& t = pages[1].texts;
    EXPECT_EQ(rowText(t, 3), "   Double poles found");
    EXPECT_EQ(rowText(t, 4), " on imaginary axis ");
    EXPECT_EQ(rowText(t, 7), " +0.00000E+00  +1.00000E+00 ");
    EXPECT_EQ(rowText(t, 8), " +0.00000E+00  +1.00000E+00 ");
}

// The excess is the numerator degree less the number of poles. An excess of 1 is still accepted; 3
// - 1 = 2 is not.
TEST(RealizabilityPanel, DegreeExcess) {
    EXPECT_EQ(pagesOf(withPoles({{-1, 0}}, 2)).size(), 1u);  // n - m = 1
    const auto pages = pagesOf(withPoles({{-1, 0}}, 3));
    ASSERT_EQ(pages.size(), 2u);
    const auto& t = pages[1].texts;
    EXPECT_EQ(rowText(t, 4), " The degree of conurator    ");
    EXPECT_EQ(rowText(t, 5), "exceed the degree of the ");
    EXPECT_EQ(rowText(t, 6), "deconurator by  2 ");
    EXPECT_EQ(rowText(t, 23), " The network is UNSTABLE   ");
}

// One pole is positive, one imaginary pole is double, and 5 - 3 gives an excess of 2, so three
// message pages follow the list. The verdict waits for the last of them.
TEST(RealizabilityPanel, AllThreeFailuresInTheirOrder) {
    const auto pages = pagesOf(withPoles({{0.5, 0}, {0, 2}, {0, 2}}, 5));
    ASSERT_EQ(pages.size(), 4u);
    auto has = [](const RealizabilityPage& p, const std::string& s) {
        return std::any_of(p.texts.begin(), p.texts.end(), [&](const PanelText& t) { return t.text == s; });
    };
    EXPECT_TRUE(has(pages[1], "  Positive real-part roots"));
    EXPECT_TRUE(has(pages[2], "   Double poles found"));
    EXPECT_TRUE(has(pages[3], " The degree of conurator    "));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(has(pages[size_t(i)], " The network is UNSTABLE   "));
    EXPECT_TRUE(has(pages[3], " The network is UNSTABLE   "));
}

// Rows 7 to 22 take 15 poles and "more...". The positive pole is the thirtieth, so it is cut from
// the first page, yet it is still tested and shown on the second.
TEST(RealizabilityPanel, LongPoleListStopsAboveTheVerdict) {
    std::vector<Root> poles(30, Root{-1, 0});
    poles[29] = Root{1, 0};
    const auto pages = pagesOf(withPoles(poles, 0), 23);
    EXPECT_EQ(rowText(pages[0].texts, 22), panelMoreText);
    EXPECT_EQ(rowText(pages[0].texts, 21), " -1.00000E+00  +0.00000E+00 ");
    EXPECT_EQ(lastRowOf(pages[1].texts), 23);
    EXPECT_EQ(rowText(pages[1].texts, 7), " +1.00000E+00  +0.00000E+00 ");
}

}  // namespace
}  // namespace koru
