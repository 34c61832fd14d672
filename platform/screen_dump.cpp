/*
 * Joins a display's rows, counted from 1, into UTF-8 text, one line each.
 */
#include "platform/screen_dump.h"

#include "platform/cp437.h"

namespace koru {

std::string screenText(const Display& display) {
    std::string out;
    for (int r = 1; r <= display.rows(); ++r) {
        out += cp437ToUtf8(display.rowText(r));
        out += '\n';
    }
    return out;
}

}  // namespace koru
