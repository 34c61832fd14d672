// The Nyquist plot screen in-process: a headless Pc with a key script whose
// snaps keep the pixels and the text layer, and a loopcheck state for a
// function given by its coefficients, in one of the four graphics modes.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/frequency_grid.h"
#include "common/settings.h"
#include "common/test_pc.h"
#include "loop_fixtures.h"
#include "platform/backend_headless.h"
#include "platform/key_script.h"
#include "platform/pc_access.h"
#include "stability/loopcheck_state.h"
#include "stability/nyquist_plot.h"

namespace koru::test {

struct ModeCard {
    int mode;
    float xScale;
    float yScale;
};

// The four video cards as koru stores them.
inline const ModeCard kCga{2, 1, 1}, kHercules{3, 1.125f, 1.74f}, kEga{10, 1, 1.75f}, kVga{11, 1, 2.4f};

struct Snap {
    std::vector<uint8_t> pixels;
    std::vector<std::string> rows;
};

struct PlotFixture {
    PlotFixture(const std::string& script, ModeCard card, const Poly& numerator, const Poly& denominator,
                int points = 100) {
        pc = std::make_unique<Pc>(makeHeadlessBackend(parseKeyScript(script), [this] { snap(); }), "test");
        PcAccess::setPrinter(*pc, std::make_unique<MemoryPrinter>(printed, false));
        Session& s = state.session;
        s.display = DisplaySettings{float(card.mode), card.xScale, card.yScale, ""};
        s.textRowFactor = textRowFactor(s.display.graphicsMode);
        s.frequencyLabel = "w/wo";
        s.model = makeFunction(numerator, denominator);
        s.model.sourceFile = "TEST.CIR";
        SweepSettings& w = state.sweep.settings;
        w.linearScale = 0;
        w.lowerFrequency = 0.01f;
        w.upperFrequency = 100;
        w.pointCount = int16_t(points);
        w.xAxisScale = 2;
        w.yAxisScale = 2;
        setGrid(buildFrequencyGrid(SweepVariant::Loopcheck, w));
    }

    void setGrid(std::vector<float> grid) {
        state.sweep.frequencies = std::move(grid);
        state.responses = ResponseTable::forPoints(int(state.sweep.frequencies.size()));
    }

    Display& display() { return pc->display(); }
    void draw() { drawNyquistPlot(*pc, state, true); }

    void snap() { snaps.push_back(Snap{display().pixels(), rows()}); }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int r = 1; r <= display().rows(); ++r) out.push_back(display().rowText(r));
        return out;
    }
    std::string text(int row, int column, int count) { return display().rowText(row).substr(size_t(column - 1), size_t(count)); }

    // Screen pixel of a point of the data window (plot area selected).
    bool litAt(PlotPoint p) {
        int x = 0, y = 0;
        display().toScreenPixel(p.x, p.y, x, y);
        return display().screenPixel(x, y) != 0;
    }
    // The same within one pixel (a point inside a line's span, which
    // Bresenham may pass a pixel beside).
    bool litNear(PlotPoint p) {
        int x = 0, y = 0;
        display().toScreenPixel(p.x, p.y, x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (display().screenPixel(x + dx, y + dy) != 0) return true;
        return false;
    }
    // Lit pixels of a base rectangle.
    int litIn(int x0, int y0, int x1, int y1) {
        const Session& s = state.session;
        int n = 0;
        for (int y = basePixelY(s, y0); y <= basePixelY(s, y1); ++y)
            for (int x = basePixelX(s, x0); x <= basePixelX(s, x1); ++x) n += display().screenPixel(x, y) != 0;
        return n;
    }

    TempFolder folder;
    std::string printed;
    std::vector<Snap> snaps;
    std::unique_ptr<Pc> pc;
    LoopcheckState state;
};

// Pixels of the plot area (base x 0 ... 395, y 16 ... 190) that differ
// between two pictures of the same screen: `gained` lit only in b, `lost`
// lit only in a.
struct PlotDifference {
    int gained = 0;
    int lost = 0;
};

inline PlotDifference comparePlotArea(const PlotFixture& f, const std::vector<uint8_t>& a,
                                      const std::vector<uint8_t>& b) {
    const Session& s = f.state.session;
    const int width = f.pc->display().width();
    PlotDifference d;
    for (int y = basePixelY(s, 16); y <= basePixelY(s, 190); ++y)
        for (int x = basePixelX(s, 0); x <= basePixelX(s, 395); ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            if (a[i] == 0 && b[i] != 0) ++d.gained;
            if (a[i] != 0 && b[i] == 0) ++d.lost;
        }
    return d;
}

}  // namespace koru::test
