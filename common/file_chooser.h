// The file chooser of tolscan and loopcheck: a directory listing of the
// names matching chooserPath + pattern ("*.SNS", "*.??C"), a highlighted
// cell moved with the arrow keys, F1 to change the path, Enter to hand the
// chosen name to the caller's load action, Esc to cancel.
//
// Screen: row 1 the directory, from row 2 the names, four to a row in
// 12-character cells at columns 1, 19, 37 and 55 (base name padded to 8, a
// dot, extension padded to 3), then a line with the free disk space; the
// legend row at row 25.
//
// Cursor rules: Down only when the next row has a name in this column, Up
// not from row 2, Right only from the first three columns and when the next
// cell holds a name, Left not from column 1.
//
// Choices made here:
// - A page holds the names of rows 2 ... 23 (88 names), so the free-space
//   line always fits above the legend row. When more names match, PgDn and
//   PgUp show the next and the previous page, the free-space line says which
//   page is shown, and the cursor starts at (2, 1) on every page.
// - A name longer than the 8.3 form is shown cut to fit (base name to 7
//   characters and "~", extension to 3); what is loaded is always the real
//   name as stored on disk, without the padding blanks of its cell.
// - A path that does not exist, or one without matching names, gives an
//   empty listing with the path shown and "File not found"; Enter does
//   nothing there, F1 and Esc work as usual.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace koru {

// The 12-character cell text of a file name ("FILTER.SNS" -> "FILTER  .SNS").
std::string chooserCellText(const std::string& fileName);

// Names per page: rows 2 ... 23, four to a row.
inline constexpr int kChooserColumns = 4;
inline constexpr int kChooserRows = 22;
inline constexpr int kChooserPageSize = kChooserColumns * kChooserRows;

// The highlighted cell over a listing of `nameCount` names, with the moves
// of the cursor rules. Positions are screen cells (row 2..., column 1, 19,
// 37, 55). Each move returns true when the cursor moved.
class ChooserCursor {
public:
    explicit ChooserCursor(int nameCount);
    int row() const { return row_; }
    int column() const { return column_; }
    int page() const { return page_; }
    int pageCount() const;
    // Index of the highlighted name in the listing; -1 when the listing is empty.
    int index() const;
    // True when the cell at (row, column) of the current page holds a name.
    bool hasName(int row, int column) const;

    bool down();
    bool up();
    bool right();
    bool left();
    // Next / previous page, the cursor back at (2, 1).
    bool nextPage();
    bool previousPage();

private:
    int count_;
    int page_ = 0;
    int row_ = 2;
    int column_ = 1;
};

// Runs the chooser. `chooserPath` is the program's path prefix (empty: the
// current directory), changed by F1 and kept by the caller for the whole
// run. On Enter the screen is cleared and load(chooserPath + name) is called;
// returns true. On Esc returns false (cancelled) and load is not called.
bool runFileChooser(Pc& pc, const std::string& pattern, std::string& chooserPath,
                    std::string_view sourceFile, const std::function<void(const std::string&)>& load);

}  // namespace koru
