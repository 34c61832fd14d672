// The figures of every plot kind drawn from closed-form responses and
// compared with golden pictures (tests/data/golden/plots, 900 x 600).
// Text is antialiased: a picture matches when at most kPlotPixelTolerance
// pixels differ by more than kGoldenChannelTolerance in a channel.
#include <gtest/gtest.h>

#include "plot/bode_figure.h"
#include "plot/nyquist_figure.h"
#include "plot/pole_zero_figure.h"
#include "plot/render.h"
#include "plot/sensitivity_figure.h"
#include "plot/tolerance_figure.h"
#include "plot/fixture_figures.h"
#include "support/golden_image.h"

namespace koru::plot {
namespace {

// A fraction of one character at 900 x 600: the edges of glyphs may move
// by a pixel between freetype versions; a missing label (the 13-pixel
// "0 dB" note alone differs in 47 pixels) or a moved line does not pass.
constexpr int kPlotPixelTolerance = 20;
constexpr int kWidth_px = 900, kHeight_px = 600;

void expectGolden(const Figure& f, const std::string& name) {
    test::expectMatchesGolden(renderFigure(f, kWidth_px, kHeight_px), "plots/" + name, kPlotPixelTolerance);
}

// The tolerance is tight enough to see the smallest text of a figure go.
TEST(PlotGolden, TheToleranceSeesAMissingLabel) {
    Figure f = test::bodeFixture(true), without = f;
    for (Guide& g : without.panels[0].guides)
        if (g.note == "0 dB") g.note.clear();
    EXPECT_GT(test::differingPixels(renderFigure(f, kWidth_px, kHeight_px), renderFigure(without, kWidth_px, kHeight_px)),
              kPlotPixelTolerance);
}

TEST(PlotGolden, BodeWithMargins) { expectGolden(test::bodeFixture(true), "bode_margins"); }
TEST(PlotGolden, NyquistWithGain) { expectGolden(test::nyquistFixture(false), "nyquist"); }
TEST(PlotGolden, NyquistLogRadius) { expectGolden(test::nyquistFixture(true), "nyquist_log_radius"); }
TEST(PlotGolden, Sensitivity) { expectGolden(test::sensitivityFixture(), "sensitivity"); }
TEST(PlotGolden, PoleZeroMap) { expectGolden(test::poleZeroFixture(), "pole_zero"); }
TEST(PlotGolden, ToleranceBand) { expectGolden(test::toleranceFixture(), "tolerance"); }

}  // namespace
}  // namespace koru::plot
