// Lines of text for the right panel of the Nyquist plot screen, laid out as
// data (row, column, text) before they are written, and the rule for lists
// that do not fit between their first row and the last row they may use.
#pragma once

#include <string>

namespace koru {

struct PanelText {
    int row = 0;
    int column = 0;
    std::string text;  // code page 437
    bool operator==(const PanelText&) const = default;
};

// The line that stands in for the entries of a list that do not fit.
inline const std::string panelMoreText = " more...";

// A rule of the panel: 29 hyphens.
inline const std::string panelRule(29, '-');

// The key that prints a panel table: P or p. The whole key is compared, so
// the Down arrow (whose scan-code character is also P) does not print.
inline bool isPanelPrintKey(const std::string& key) { return key == "P" || key == "p"; }

// How many of `count` entries a list shows in `room` rows: all of them when
// they fit; otherwise room - 1 entries and the "more..." line in the last
// row. Never more lines than rows.
struct LineFit {
    int shown = 0;
    bool more = false;
};

inline LineFit fitLines(int count, int room) {
    if (count <= room) return LineFit{count < 0 ? 0 : count, false};
    if (room <= 0) return LineFit{0, false};
    return LineFit{room - 1, true};
}

}  // namespace koru
