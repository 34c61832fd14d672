// The element selection screen: the element table twenty rows a page, a
// highlight moved with the arrow keys (PgUp shows the next twenty elements,
// PgDn the previous twenty), Enter to accept the highlighted element and
// Esc to leave without a choice.
//
// Only resistors, capacitors, inductors and conductances are accepted (the
// first character of the name is R, C, L or G, upper case). Accepting builds
// the element's derivative stamp, clears the caller's not-selected flag and
// marks the sweep as outdated. A move that cannot be made sounds a tone of
// 500 Hz for one clock tick.
//
// Refused at Enter, with a message on the legend row, a beep and a wait for
// one key: an element of another kind (" *** Wrong Selection !! ..."), and an
// element whose stamp cannot be built: a resistor of value 0 (its stamp
// would be infinite), or a node or branch-current row the circuit matrix
// does not have.
//
// The highlight and the page persist between visits. When the selected
// element is not on the remembered page (Esc after paging restores the
// element selected before), the screen opens on the page that holds it.
#pragma once

#include <string>

#include "sensitivity/tolscan_state.h"

namespace koru {

// Elements on one page of the screen.
inline constexpr int kElementsPerPage = 20;

// R, C, L or G as the first character of the name (the kinds of the table
// of element kinds whose sensitivity can be computed).
bool isSelectableKind(const ElementRecord& element);

// The legend-row message for a stamp that could not be built (empty for ok).
std::string stampRefusal(StampStatus status, const ElementRecord& element, int elementNumber,
                         int matrixSize);

// Runs the screen on the state's current network function, node table and
// matrix. `notSelected` is the caller's flag (elementNotSelected, or the
// comparison's own); it is cleared when an element is accepted. Returns true
// on acceptance; on Esc selectedElement is set back to its value on entry.
bool selectElement(Pc& pc, TolscanState& state, int& notSelected);

}  // namespace koru
