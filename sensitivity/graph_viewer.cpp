/*
 * Draws the sensitivity curve and lets a cursor step along its fine points while frequency and
 * value are read out on row 5. A key becomes a ViewerKey, moveCursor turns that into a point
 * number, and drawCursor moves the circle and rewrites the readout. Printing or a comparison
 * disturbs the screen, so afterwards the legend is written again and the cursor starts anew at
 * point 0. The sweep values in the state are copied on entry and put back on every way out.
 */
#include "sensitivity/graph_viewer.h"

#include "common/number_format.h"
#include "common/screen_kit.h"
#include "sensitivity/comparison.h"
#include "sensitivity/graph_print.h"

namespace koru {

namespace {

const char* const kReadoutPicture = "##.#####^^^^";
const char* const kNoValue = "  no value  ";  // as wide as the readout

std::string legendText() {
    return std::string("[L]oad,   [") + cp::kArrowLeft + "," + cp::kArrowRight +
           " ,PgUp,PgDn]:Move,   [P]rint,  [Esc]:Exit";
}

void drawLegend(Display& d, const TolscanState& state) {
    writeAt(d, 1, 26, legendText());
    writeAt(d, 5, 9, "Frequency(      )=");
    writeAt(d, 5, 40, state.session.frequencyLabel);
    padTo(d, 54);
    writeAt(d, 5, 55, "Sensitive=");
    padTo(d, 80);
}

// The cursor: the current point s, the previous point q and the value at
// which its circle was drawn.
struct Cursor {
    int s = 0;
    int q = 0;
    float previousValue = 0;
    bool previousShown = false;
};

// The plot window is fineCount units wide, so the circle keeps the same share of the width at any
// number of points: 300 points give a radius of 2 units.
float radiusOf(const SensitivityCurve& curve) { return static_cast<float>(curve.fine.fineCount) / 150.0f; }

float valueAt(const SensitivityCurve& curve, int i) { return curve.fine.fineValue[static_cast<size_t>(i)]; }

// Erases the old circle by drawing it in colour 0 at the remembered point and value, then draws
// the new one and remembers it. A point without a value gets no circle, and previousShown then
// keeps the next call from erasing one.
void drawCursor(Pc& pc, const SensitivityCurve& curve, Cursor& c) {
    Display& d = pc.display();
    const float radius = radiusOf(curve);
    writeAt(d, 5, 20, formatSingle(static_cast<float>(c.s)));
    writeAt(d, 5, 28, formatPictureSingle(kReadoutPicture, curve.fine.fineFrequency[static_cast<size_t>(c.s)]));
    if (c.previousShown) d.circle(c.q, c.previousValue, radius, 0);
    const bool has = curve.has(c.s);
    c.previousValue = valueAt(curve, c.s);
    c.previousShown = has;
    writeAt(d, 5, 66, has ? formatPictureSingle(kReadoutPicture, c.previousValue) : std::string(kNoValue));
    if (has) d.circle(c.s, c.previousValue, radius);
    pc.present();
}

// The segment between the points q and s in colour 1 (what the cursor's
// circles wiped out of it).
void redrawSegment(Display& d, const SensitivityCurve& curve, int q, int s) {
    if (!curve.has(q) || !curve.has(s)) return;
    d.line(q, valueAt(curve, q), s, valueAt(curve, s), 1);
}

void leave(Display& d, TolscanState& state, const SensitivityValues& kept) {
    d.setMode(0);
    state.sensitivity = kept;
}

}  // namespace

// The letters are compared as whole strings before the last character is looked at. PgUp (I) moves
// forward and PgDn (Q) back.
ViewerKey viewerKey(const std::string& key) {
    if (key == keys::kEsc) return ViewerKey::Exit;
    if (key == "L" || key == "l") return ViewerKey::Load;
    if (key == "P" || key == "p") return ViewerKey::Print;
    switch (keys::last(key)) {
    case 'I': return ViewerKey::TenOn;
    case 'Q': return ViewerKey::TenBack;
    case 'M': return ViewerKey::OneOn;
    case 'K': return ViewerKey::OneBack;
    default: return ViewerKey::None;
    }
}

// A move that is not possible returns s unchanged, which the caller takes as nothing to do. There
// is no shortened jump at the end: with fineCount 300, ten on from 290 gives 300, but from 291 it
// stays at 291.
int moveCursor(int s, int fineCount, ViewerKey key) {
    switch (key) {
    case ViewerKey::TenOn: return s <= fineCount - 10 ? s + 10 : s;
    case ViewerKey::TenBack: return s >= 11 ? s - 10 : s;
    case ViewerKey::OneOn: return s != fineCount ? s + 1 : s;
    case ViewerKey::OneBack: return s != 0 ? s - 1 : s;
    default: return s;
    }
}

void viewGraph(Pc& pc, TolscanState& state, SensitivityCurve& curve) {
    Display& d = pc.display();
    const SensitivityValues kept = state.sensitivity;
    const int fineCount = curve.fine.fineCount;
    // Without points there is nothing to put a cursor on, and valueAt(curve, 0) below would read
    // past the end of an empty vector.
    if (curve.fine.fineValue.empty()) {
        leave(d, state, kept);
        return;
    }

    for (;;) {
        drawLegend(d, state);
        Cursor c;
        c.previousValue = valueAt(curve, 0);
        c.previousShown = curve.has(0);
        drawCursor(pc, curve, c);

        bool restart = false;
        while (!restart) {
            const ViewerKey key = viewerKey(pc.waitKey());
            switch (key) {
            case ViewerKey::TenOn:
            case ViewerKey::TenBack:
            case ViewerKey::OneOn:
            case ViewerKey::OneBack: {
                const int next = moveCursor(c.s, fineCount, key);
                if (next == c.s) break;
                c.q = c.s;
                c.s = next;
                // Only neighbouring points are joined again; after a jump of ten a straight line
                // from q to s would cut across the curve between them.
                if (key == ViewerKey::OneOn || key == ViewerKey::OneBack) redrawSegment(d, curve, c.q, c.s);
                drawCursor(pc, curve, c);
                break;
            }
            case ViewerKey::Load:
                // The comparison gets the copy made on entry, and the cursor afterwards still
                // follows the first curve, whichever curve was laid over it.
                if (runComparison(pc, state, curve, kept) == ComparisonResult::Cancelled) {
                    leave(d, state, kept);
                    return;
                }
                restart = true;
                break;
            case ViewerKey::Print:
                printGraph(pc, state, fineCount);
                // The restart forgets where the cursor stood, so its circle has to be erased here
                // or it would stay on the graph.
                if (c.previousShown) d.circle(c.s, c.previousValue, radiusOf(curve), 0);
                restart = true;
                break;
            case ViewerKey::Exit:
                leave(d, state, kept);
                return;
            case ViewerKey::None:
                break;
            }
        }
    }
}

// The axes come first, as the curve is plotted onto them; plotSensitivity also fills `curve`, from
// which the viewer takes its readout.
void runSensitivityGraph(Pc& pc, TolscanState& state) {
    drawAxes(pc, state);
    SensitivityCurve curve;
    plotSensitivity(pc, state, curve, 0);
    viewGraph(pc, state, curve);
}

}  // namespace koru
