#include "stability/nyquist_menu.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/file_chooser.h"
#include "common/nearest_integer.h"
#include "common/number_format.h"
#include "common/screen_kit.h"
#include "common/startup.h"
#include "stability/criterion_screen.h"
#include "stability/main_menu.h"
#include "stability/margins_screen.h"
#include "stability/nyquist_plot.h"
#include "stability/realizability_screen.h"

namespace koru {

namespace {

// The plot's own menu in the right panel (drawn in graphics, not by
// runMenu): the count and the Exit item follow the list.
const std::vector<std::string> kItems = {
    "  Realizability",    "  Gain & Phase Margins", "  Nyquist  Criterion",
    "  Grid on graph",    "  Circle on graph",      "  Axes Scale",
    "  Load graphics data", "  Print Nyquist Plot", "  Exit "};
const int kItemCount = static_cast<int>(kItems.size());
const int kExitItem = kItemCount;  // the last item; Esc chooses it

// The line style of the circle: dashes of two pixels.
constexpr uint16_t kDashedStyle = 0x3333;

// Axis scales are kept below this, so that 5 times the scale stays a finite
// single.
const float kLargestAxisScale = 3.4028E+37f;

// The highest column a field's value is padded to: the right edge.
int padToEdge(const Display& d, int column) { return d.columns() - column + 1; }

void panelTitle(Display& d, LoopcheckState& state, std::string_view title) {
    writeScreenText(d, 1, panelColumn, title);
    invertBand(d, state, 1, panelColumn, 30);
}

// The right panel without its title row: filled with colour 0 (its frame
// stays), then the plot area selected again.
void clearPanel(Display& d, const LoopcheckState& state) {
    const Session& s = state.session;
    d.resetViewport();
    d.resetWindow();
    d.fillBox(basePixelX(s, 400), basePixelY(s, 10), basePixelX(s, 638), basePixelY(s, 199), 0);
    selectPlotArea(d, state);
}

void drawPanel(Display& d, LoopcheckState& state) {
    const Session& s = state.session;
    panelTitle(d, state, "  ****  NYQUIST PLOT  ****    ");
    writeScreenText(d, 3, panelColumn,
                    "f(" + s.frequencyLabel + ")     |H(jw)|    TH(" + std::string(1, cp::kDegree) + "d)");
    writeScreenText(d, 4, panelColumn, std::string(29, '-'));
    writeScreenText(d, 6, panelColumn, std::string(29, '-'));
    writeScreenText(d, 7, panelColumn, " Step = ");
    writeScreenText(d, scaledRow(s, 11), 60, "*** MENU ***");
    const int firstItemRow = scaledRow(s, 13);
    for (int q = 0; q < kItemCount; ++q)
        writeScreenText(d, firstItemRow + q, panelColumn, kItems[static_cast<size_t>(q)]);
    const int legendRow = scaledRow(s, 23);
    writeScreenText(d, legendRow, panelColumn,
                    std::string(" [ ") + cp::kArrowUp + "," + cp::kArrowDown + " ]: Choice ");
    writeScreenText(d, legendRow + 1, panelColumn,
                    std::string(" [ ") + cp::kArrowLeft + "," + cp::kArrowRight + " ]: Move Cursor x1");
    writeScreenText(d, legendRow + 2, panelColumn, " [PgUp,PgDn]: Move Cursor x10");

    d.resetViewport();
    d.resetWindow();
    d.box(basePixelX(s, 399), basePixelY(s, 91), basePixelX(s, 639), basePixelY(s, 170), 1);
}

// Inverts the bar of item q: the item's text row across the menu area.
void toggleItem(Display& d, const LoopcheckState& state, int q) {
    const Session& s = state.session;
    const int row = scaledRow(s, 13) + q - 1;
    const double ys = double(s.display.yScale) / double(s.textRowFactor);
    const int x0 = basePixelX(s, 400), x1 = basePixelX(s, 638);
    const int y0 = nearestInteger((8.0 * row - 8.0) * ys);
    const int y1 = nearestInteger(8.0 * row * ys - 1.0);
    d.writeBlockInverted(x0, y0, d.readBlock(x0, y0, x1, y1));
}

// The response at the frequency cursor; a table without points has only its
// ends, and the cursor stands on the approach to infinity.
const Response& cursorResponse(const LoopcheckState& state) {
    const ResponseTable& t = state.responses;
    if (t.points.empty()) return t.approachingInfinity;
    return t.points[std::min(static_cast<size_t>(std::max(state.frequencyCursor, 0)), t.points.size() - 1)];
}

// The circle of the frequency cursor around the point of its row.
void cursorCircle(Display& d, const LoopcheckState& state, int color) {
    const Response& row = cursorResponse(state);
    const PlotPoint p = curvePoint(plotFrame(state), row.magnitude, row.phase);
    selectPlotArea(d, state);
    d.circle(p.x, p.y, state.extents.xExtent / 50.0f, color);
}

void showCursor(Display& d, LoopcheckState& state) {
    state.frequencyCursor = std::clamp(state.frequencyCursor, 0, std::max(0, state.responses.pointCount() - 1));
    const int point = state.frequencyCursor + 1;  // shown from 1
    writeScreenText(d, 7, 58, formatSingle(static_cast<float>(point)));
    const Response& row = cursorResponse(state);
    const std::vector<float>& grid = state.sweep.frequencies;
    const float frequency = point >= 1 && static_cast<size_t>(point) <= grid.size()
                                ? grid[static_cast<size_t>(point - 1)]
                                : 0.0f;
    writeScreenText(d, 5, panelColumn,
                    formatPictureSingle("##.##^^^^", frequency) + "  " +
                        formatPictureSingle("##.##^^^^", row.magnitude) + "  " +
                        formatPictureSingle("+###.##", shownPhase(row.phase)));
    cursorCircle(d, state, 1);
}

void eraseCursor(Display& d, const LoopcheckState& state) { cursorCircle(d, state, 0); }

// The cursor and the menu bar until Enter (the chosen item) or Esc (exit).
int runInteraction(Pc& pc, LoopcheckState& state) {
    Display& d = pc.display();
    selectPlotArea(d, state);
    showCursor(d, state);
    int selection = 1;
    toggleItem(d, state, selection);
    pc.flushKeys();
    const int n = state.responses.pointCount();
    for (;;) {
        const std::string key = pc.waitKey();
        int step = 0;
        switch (keys::last(key)) {
        case 'P':
        case 'H':
            toggleItem(d, state, selection);
            selection = wrapSelection(selection, keys::last(key) == 'P' ? 1 : -1, kItemCount);
            toggleItem(d, state, selection);
            continue;
        case 'M': step = 1; break;
        case 'K': step = -1; break;
        case 'I': step = 10; break;
        case 'Q': step = -10; break;
        case '\r':
            eraseCursor(d, state);
            return selection;
        case '\x1b':
            return kExitItem;
        default:
            continue;
        }
        eraseCursor(d, state);
        state.frequencyCursor = moveFrequencyCursor(state.frequencyCursor, step, n);
        showCursor(d, state);
    }
}

// A one-line message on the legend row of the text screen; waits for a key.
void textScreenMessage(Pc& pc, const std::string& message) {
    Display& d = pc.display();
    std::string text = " " + message;
    const std::string hint = "  [A key]";
    if (text.size() + hint.size() > 80) text.resize(80 - hint.size());
    writeLegendRow(d, text + hint);
    d.setColor(kNormalFg, kNormalBg);
    pc.flushKeys();
    pc.waitKey();
}

}  // namespace

int moveFrequencyCursor(int cursor, int step, int pointCount) {
    return std::clamp(cursor + step, 0, std::max(0, pointCount - 1));
}

int wrapSelection(int selection, int step, int count) {
    return ((selection - 1 + step) % count + count) % count + 1;
}

void gridOnGraph(Pc& pc, LoopcheckState& state) {
    Display& d = pc.display();
    writeScreenText(d, 3, 55, " PLEASE WAIT...");
    pc.present();
    float& gridFlag = state.session.model.params[BlockEntry::GridFlag];
    const int color = gridFlag == 0 ? 1 : 0;
    gridFlag = gridFlag == 0 ? 1.0f : 0.0f;

    // The lattice is laid out in a window of -20 ... 20 on both axes, one
    // tenth of the half axis apart, and bent by the transform like the curve.
    const PlotExtents saved = state.extents;
    state.extents = PlotExtents{20, 20};
    selectPlotArea(d, state);
    const PlotFrame frame = plotFrame(state);
    for (int h : {0, 180}) {
        for (int a = 2; a <= 20; a += 2) {
            for (int b = -20; b <= 20; b += 2) {
                const float rho = static_cast<float>(std::sqrt(double(a * a + b * b)));
                const float theta = static_cast<float>(std::atan(double(b) / double(a)) * degreesPerRadian + h);
                const PlotPoint p = toPlot(frame, rho, theta);
                d.point(p.x, p.y, color);
            }
        }
    }
    state.extents = saved;
    selectPlotArea(d, state);
}

void circleOnGraph(Pc& pc, LoopcheckState& state) {
    Display& d = pc.display();
    panelTitle(d, state, "    *** CIRCLE ON GRAPH ***   ");
    if (state.circleCentre == 0) state.circleCentre = 1;
    writeScreenText(d, 3, panelColumn, " Enter circle center on the");
    writeScreenText(d, 4, panelColumn, " real axis");
    writeScreenText(d, 5, panelColumn, "([0]=Cirlce delete) : " + formatSingle(state.circleCentre));
    float v = state.circleCentre;
    int changed = 0;
    editNumberField(pc, 5, 73, v, changed, padToEdge(d, 73));

    int color = 0;
    if (v != 0) {
        color = 1;
        state.circleCentre = v;
    }
    // Uncompressed, the points 2 |c| cos(theta) at angle theta form the
    // circle with centre (c, 0) through the origin; the sign of c mirrors it.
    const float sign = state.circleCentre < 0 ? -1.0f : 1.0f;
    const PlotFrame frame = plotFrame(state);
    selectPlotArea(d, state);
    float lastX = 0, lastY = 0;
    for (int theta = -90; theta <= 90; theta += 3) {
        const float t = static_cast<float>(theta);
        const float rho = static_cast<float>(std::fabs(state.circleCentre) * 2.0 * std::cos(t / degreesPerRadian));
        const float x = sign * toPlotX(rho, t, frame.kx, frame.xExtent);
        const float y = toPlotY(rho, t, frame.ky, frame.yExtent);
        d.line(lastX, lastY, x, y, color, kDashedStyle);
        lastX = x;
        lastY = y;
    }
}

void axesScale(Pc& pc, LoopcheckState& state) {
    Display& d = pc.display();
    const Session& s = state.session;
    panelTitle(d, state, "    ***   AXES SCALE   ***    ");
    state.session.model.params[BlockEntry::GridFlag] = 0;
    float x = state.extents.xExtent / 5.0f;
    float y = state.extents.yExtent / 5.0f;
    writeScreenText(d, 5, panelColumn, " Enter x-axis scale:" + formatSingle(x));
    writeScreenText(d, 7, panelColumn, " Enter y-axis scale:" + formatSingle(y));
    int changed = 0;
    do {
        editNumberField(pc, 5, 71, x, changed, padToEdge(d, 71));
    } while (!(x > 0));
    do {
        editNumberField(pc, 7, 71, y, changed, padToEdge(d, 71));
    } while (!(y > 0));
    x = std::min(x, kLargestAxisScale);
    y = std::min(y, kLargestAxisScale);
    state.extents = PlotExtents{5.0f * x, 5.0f * y};

    d.resetWindow();
    d.setViewport(basePixelX(s, 0), basePixelY(s, 16), basePixelX(s, 395), basePixelY(s, 195));
    d.clearViewport();
    drawNyquistPlot(pc, state, false);
}

void loadGraphicsData(Pc& pc, LoopcheckState& state) {
    Display& d = pc.display();
    Session& s = state.session;
    NetworkFunction& model = s.model;
    model.params[BlockEntry::GridFlag] = 0;
    d.setMode(0);
    d.setColor(kNormalFg, kNormalBg);
    d.clear();

    // The current function is kept safe in DATAFILE.DAT while the second
    // one is the model.
    storeLoopcheckSettings(state);
    std::string error;
    if (!saveDataFile(pc, s, model, &error)) {
        textScreenMessage(pc, error);
        drawNyquistPlot(pc, state, false);
        return;
    }
    std::string remembered = model.sourceFile;

    std::string loadError;
    const bool chosen = runFileChooser(pc, "*.??C", state.chooserPath, remembered,
                                       [&](const std::string& path) {
                                           try {
                                               loadNetworkFunction(pc, path, model);
                                           } catch (const FatalError& e) {
                                               loadError = e.what();
                                           }
                                       });
    if (!chosen || !loadError.empty()) {
        if (!loadError.empty()) {
            loadNetworkFunction(pc, s.dataFilePath, model);
            textScreenMessage(pc, loadError);
        }
        drawNyquistPlot(pc, state, false);
        return;
    }

    // The header names the first function; the second name is held aside.
    std::swap(model.sourceFile, remembered);
    drawNyquistPlot(pc, state, false);
    writeScreenText(d, 1, 25, "Second File:" + remembered);
    drawOverlayCurve(d, plotFrame(state), model, state.sweep.frequencies);

    // The first function is current again for the later commands.
    loadNetworkFunction(pc, s.dataFilePath, model);
}

DumpResult printScreenRegion(Pc& pc, const LoopcheckState& state, int x1, int y1, int x2, int y2) {
    const Session& s = state.session;
    GraphDump dump = loopcheckGraphDump(x1, y1, x2, y2, s.display);
    if (x2 < 400) {
        std::string line = "  x-axis scale:" + formatSingle(state.extents.xExtent / 5.0f);
        line += tabTo(line, 30);
        line += "y-axis scale:" + formatSingle(state.extents.yExtent / 5.0f);
        dump.closingText = line + "\r\n";
    }
    return dumpGraph(pc, dump);
}

void nyquistMenu(Pc& pc, LoopcheckState& state) {
    Display& d = pc.display();
    state.session.model.params[BlockEntry::GridFlag] = 0;
    state.frequencyCursor = 0;
    for (;;) {
        drawPanel(d, state);
        const int choice = runInteraction(pc, state);
        clearPanel(d, state);
        switch (choice) {
        case 1: realizabilityScreen(pc, state); break;
        case 2: marginsScreen(pc, state); break;
        case 3: criterionScreen(pc, state); break;
        case 4: gridOnGraph(pc, state); break;
        case 5: circleOnGraph(pc, state); break;
        case 6: axesScale(pc, state); break;
        case 7: loadGraphicsData(pc, state); break;
        case 8: printScreenRegion(pc, state, 0, 0, 395, 194); break;
        default: return;
        }
        clearPanel(d, state);
    }
}

}  // namespace koru
