// Turns terminal frames (platform/terminal_frame.h) into the escape
// sequences that bring a terminal from the frame last sent to the new one.
//
// It keeps the last frame it sent and what it left the terminal in (the
// colours, the cursor position, visibility and shape). A new frame costs
// only its changed cells: a cursor move (CUP) where the next changed cell is
// not where the cursor already is, an SGR change only when the colours
// differ, and the characters as UTF-8. Colours are the PC palette mapped to
// the 16 SGR colours: foreground 0..7 as 30..37 and 8..15 (bright) as
// 90..97, background 0..7 as 40..47 and 8..15 as 100..107 (colour 8 is dark
// grey). The cursor is shown (?25h) or hidden (?25l), as a block (DECSCUSR
// 2) or as the terminal's usual cursor (DECSCUSR 0).
//
// A full redraw (the first frame, a change of size, or after invalidate())
// resets the colours, clears the screen and writes every cell. Writing the
// last column of a row leaves the cursor position unknown (terminals differ
// in their pending wrap), so the next cell is always reached by a CUP; the
// output never makes the terminal scroll.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/terminal_frame.h"

namespace koru {

class TerminalRenderer {
public:
    // The bytes that turn the last frame into this one ("" when nothing
    // changed). The frame becomes the last frame. With `changedRows`
    // (indexed by row, 1 ... rows), the rows not marked are known to be
    // those of the last frame and are not compared.
    std::string render(const TerminalFrame& frame, const std::vector<bool>* changedRows = nullptr);

    // The terminal's content is unknown (resume, resize, a message drawn
    // over it): the next render is a full redraw.
    void invalidate();

    // A full redraw of the last frame, "" when none was sent yet.
    std::string redraw();

    const std::optional<TerminalFrame>& lastFrame() const { return last_; }
    // The terminal shows the last frame (no full redraw is due).
    bool valid() const { return valid_ && last_.has_value(); }

private:
    void moveTo(std::string& out, int row, int column);
    void setColors(std::string& out, uint8_t fg, uint8_t bg);
    void putCell(std::string& out, const TerminalFrame& frame, int row, int column);

    std::optional<TerminalFrame> last_;
    bool valid_ = false;  // the terminal shows last_
    // What the terminal was left in; -1 = unknown.
    int fg_ = -1, bg_ = -1;
    int row_ = -1, column_ = -1;
    int cursorVisible_ = -1, cursorBlock_ = -1;
};

}  // namespace koru
