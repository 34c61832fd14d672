/*
 * Turns the criterion rows into texts with screen positions, working downwards from firstRow and
 * never past lastRow.
 */
#include "stability/criterion_panel.h"

namespace koru {

std::string criterionHeader() { return "   \x19  >  1/K  >  \x19     STABLE"; }

std::vector<PanelText> layoutCriterionTable(const std::vector<CriterionRow>& rows, int column,
                                            int firstRow, int lastRow) {
    std::vector<PanelText> out;
    int row = firstRow;
    for (const std::string& line : {panelRule, criterionHeader(), panelRule}) {
        if (row > lastRow) return out;
        out.push_back(PanelText{row++, column, line});
    }
    // The row counter already stands below the header, so this is the room left: with firstRow 12
    // and lastRow 23 the header takes 12 to 14 and 9 lines remain.
    const LineFit fit = fitLines(static_cast<int>(rows.size()), lastRow - row + 1);
    for (int i = 0; i < fit.shown; ++i, ++row) {
        const CriterionRow& r = rows[static_cast<size_t>(i)];
        out.push_back(PanelText{row, column, r.upper.text});
        out.push_back(PanelText{row, criterionLowerColumn, r.lower.text});
        out.push_back(PanelText{row, criterionVerdictColumn, r.verdictText()});
    }
    // After the loop the counter is on the line below the last interval shown.
    if (fit.more) out.push_back(PanelText{row, column, panelMoreText});
    return out;
}

}  // namespace koru
