// The drawing: data land on the pixels the axes map them to, equal-aspect
// panels have one length per unit, lines are clipped, and the figure
// builders put the marks where the mathematics says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>

#include "plot/fixture_figures.h"
#include "plot/pole_zero_figure.h"
#include "plot/render.h"

namespace koru::plot {
namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixel(const RgbImage& img, double x, double y) {
    const int xi = int(std::lround(x)), yi = int(std::lround(y));
    const uint8_t* p = &img.rgb[(size_t(yi) * size_t(img.width) + size_t(xi)) * 3];
    return {p[0], p[1], p[2]};
}

// The pixel of the three around (x, y) along the given direction that is
// most of the colour `c` (antialiased lines spread over neighbours).
Rgb bestOf3(const RgbImage& img, double x, double y, bool vertical, Color c) {
    Rgb best{0, 0, 0};
    int bestDist = 1 << 30;
    for (int d = -1; d <= 1; ++d) {
        const Rgb p = pixel(img, x + (vertical ? 0 : d), y + (vertical ? d : 0));
        const int dist = std::abs(p.r - int(c.r * 255)) + std::abs(p.g - int(c.g * 255)) + std::abs(p.b - int(c.b * 255));
        if (dist < bestDist) best = p, bestDist = dist;
    }
    return best;
}

bool near(Rgb a, Color c, int tolerance = 60) {
    return std::abs(a.r - int(c.r * 255)) <= tolerance && std::abs(a.g - int(c.g * 255)) <= tolerance &&
           std::abs(a.b - int(c.b * 255)) <= tolerance;
}

TEST(PlotRender, ALineIsDrawnWhereTheAxesMapIt) {
    // Lines at y = 0.25 (linear) and a vertical guide at x = 10 on a log axis
    // from 1 to 100: the guide stands exactly in the middle of the frame.
    Figure f;
    Panel p;
    p.x = axis("x", Scale::log);
    p.x.min = 1;
    p.x.max = 100;
    p.y = axis("y");
    p.y.min = 0;
    p.y.max = 1;
    const Color red{1, 0, 0}, green{0, 0.8, 0};
    p.series.push_back(line("", {1, 100}, {0.25, 0.25}, red, 6));
    p.guides.push_back(guide(true, 10, green, Dash::solid));
    f.panels = {p};
    std::vector<PanelGeometry> g;
    const RgbImage img = renderFigure(f, 600, 400, &g);
    ASSERT_EQ(g.size(), 1u);
    const Rect fr = g[0].frame;
    EXPECT_NEAR(g[0].toX(10), (fr.x0 + fr.x1) / 2, 1e-9);
    EXPECT_NEAR(g[0].toY(0.25), fr.y1 - 0.25 * (fr.y1 - fr.y0), 1e-9);
    EXPECT_TRUE(near(bestOf3(img, fr.x0 + 0.2 * (fr.x1 - fr.x0), g[0].toY(0.25), true, red), red));
    EXPECT_TRUE(near(bestOf3(img, g[0].toX(10), fr.y0 + 0.6 * (fr.y1 - fr.y0), false, green), green, 110));
    // Away from both: the white background.
    EXPECT_TRUE(near(pixel(img, fr.x0 + 0.2 * (fr.x1 - fr.x0), g[0].toY(0.7)), {1, 1, 1}, 30));
    // A log axis maps values <= 0 to nothing.
    EXPECT_TRUE(std::isnan(g[0].toX(0)));
}

TEST(PlotRender, EqualAspectPanelsHaveOneLengthPerUnit) {
    for (const Figure& f : {test::nyquistFixture(false), test::nyquistFixture(true), test::poleZeroFixture()}) {
        std::vector<PanelGeometry> g;
        renderFigure(f, 900, 600, &g);
        ASSERT_EQ(g.size(), 1u);
        const double perX = (g[0].toX(1) - g[0].toX(0));
        const double perY = (g[0].toY(0) - g[0].toY(1));
        EXPECT_NEAR(perX, perY, 1e-9 * perX) << f.title;
    }
}

TEST(PlotRender, SharedAxisPanelsStackWithTheSameFrequencyMapping) {
    std::vector<PanelGeometry> g;
    renderFigure(test::bodeFixture(true), 900, 600, &g);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_LT(g[0].frame.y1, g[1].frame.y0);
    for (double w : {0.01, 1.0, 37.0, 1000.0}) EXPECT_NEAR(g[0].toX(w), g[1].toX(w), 1e-9);
    // The frequency axis shows exactly the sweep.
    EXPECT_NEAR(g[1].x.min, 0.01, 1e-12);
    EXPECT_NEAR(g[1].x.max, 1000, 1e-9);
}

TEST(PlotRender, SegmentClipping) {
    const Rect r{0, 0, 10, 10};
    struct Case {
        double ax, ay, bx, by;
        bool visible;
        double cax, cay, cbx, cby;
    } cases[] = {
        {2, 2, 8, 8, true, 2, 2, 8, 8},         // inside
        {-10, 5, 20, 5, true, 0, 5, 10, 5},     // through, horizontal
        {5, -1e12, 5, 1e12, true, 5, 0, 5, 10},   // far ends
        {5, 5, 1e300, 1e300, true, 5, 5, 10, 10},  // one end at the edge of double
        {-5, -5, -1, 20, false, 0, 0, 0, 0},    // left of it
        {-5, 5, 5, 15, true, -0.0, 10, 0, 10},  // touches a corner
        {12, 0, 20, 10, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double ax = c.ax, ay = c.ay, bx = c.bx, by = c.by;
        ASSERT_EQ(clipSegment(r, ax, ay, bx, by), c.visible) << c.ax << " " << c.ay;
        if (!c.visible) continue;
        EXPECT_NEAR(ax, c.cax, 1e-9);
        EXPECT_NEAR(ay, c.cay, 1e-9);
        EXPECT_NEAR(bx, c.cbx, 1e-9);
        EXPECT_NEAR(by, c.cby, 1e-9);
    }
}

TEST(PlotBuilders, BodeMarginsStandAtTheCrossings) {
    const BodeMargins m = test::loopMargins();
    const Figure f = test::bodeFixture(true);
    // The gain margin bar on the magnitude panel runs from |P| up to 0 dB,
    // the phase margin bar from -180 degrees up to the phase.
    const Panel& mag = f.panels[0];
    const Panel& ph = f.panels[1];
    ASSERT_EQ(mag.markers.size(), 1u);
    ASSERT_EQ(ph.markers.size(), 1u);
    const double w180 = m.phaseCrossings[0].w, wc = m.gainCrossings[0].w;
    EXPECT_NEAR(mag.markers[0].x, w180, 1e-12);
    EXPECT_NEAR(mag.markers[0].y, test::db(test::loopP(w180)), 1e-3);
    EXPECT_NEAR(mag.markers[0].y + m.phaseCrossings[0].gainMarginDb, 0, 1e-3);
    EXPECT_NEAR(ph.markers[0].y, test::degrees(test::loopP(wc)), 1e-2);
    EXPECT_NEAR(ph.markers[0].y - m.gainCrossings[0].phaseMarginDeg, -180, 1e-2);
}

TEST(PlotBuilders, UnwrapAndInterpolate) {
    EXPECT_EQ(unwrapDegrees({-170, 175, 160, -10, 170}), (std::vector<double>{-170, -185, -200, -370, -550}));
    const std::vector<double> nanFirst = unwrapDegrees({NAN, 10, -350});
    EXPECT_TRUE(std::isnan(nanFirst[0]));
    EXPECT_EQ(nanFirst[2], 10);
    // Linear in log x: halfway between 1 and 100 lies 10.
    EXPECT_DOUBLE_EQ(interpolateLogX({1, 100}, {0, 2}, 10), 1);
    EXPECT_TRUE(std::isnan(interpolateLogX({1, 100}, {0, 2}, 200)));
    EXPECT_TRUE(std::isnan(interpolateLogX({1, 100}, {0, 2}, 0.5)));
}

TEST(PlotBuilders, CompressedRadiusKeepsAngleAndUnitCircle) {
    struct Case {
        double re, im, radius;
    } cases[] = {{-1, 0, 1}, {0, 1, 1}, {3, 4, std::log2(6.0)}, {-1000, 1000, std::log2(1 + std::hypot(1000, 1000))}, {0, 0, 0}};
    for (const Case& c : cases) {
        double x = c.re, y = c.im;
        compressRadius(x, y);
        EXPECT_NEAR(std::hypot(x, y), c.radius, 1e-12);
        if (c.radius > 0) {
            EXPECT_NEAR(std::atan2(y, x), std::atan2(c.im, c.re), 1e-12);
        }
    }
    // Infinity has no place on the plot.
    double x = INFINITY, y = 1;
    compressRadius(x, y);
    EXPECT_TRUE(std::isnan(x));
}

TEST(PlotBuilders, NyquistBranchesMirrorEachOtherAndMarkTheCriticalPoints) {
    const Figure f = test::nyquistFixture(false);
    const Panel& p = f.panels[0];
    const Series* pos = nullptr;
    const Series* neg = nullptr;
    for (const Series& s : p.series) {
        if (s.label == "w > 0") pos = &s;
        if (s.label == "w < 0 (mirror)") neg = &s;
    }
    ASSERT_TRUE(pos && neg);
    ASSERT_EQ(pos->x.size(), neg->x.size());
    const size_t n = pos->x.size();
    for (size_t i = 0; i < n; ++i) {
        // The negative branch walks w from -infinity up to 0: the conjugate
        // of the positive branch, backwards.
        EXPECT_EQ(neg->x[i], pos->x[n - 1 - i]);
        EXPECT_EQ(neg->y[i], -pos->y[n - 1 - i]);
    }
    EXPECT_TRUE(pos->arrows && neg->arrows);
    bool critical = false, inverseK = false;
    for (const Marker& m : p.markers) {
        critical = critical || (m.x == -1 && m.y == 0);
        inverseK = inverseK || (m.x == 1 / -0.25 && m.y == 0);
    }
    EXPECT_TRUE(critical);
    EXPECT_TRUE(inverseK);
}

// No two texts of a figure cover each other: tick labels, axis labels,
// notes of markers and guides, the legend's entries, title and footnote,
// over every kind of figure, among them a Nyquist plot whose 1/K falls on
// -1 (K = -1: "-1" and "1/K = -1" at one point).
TEST(PlotRender, NoTwoTextBoxesOverlap) {
    Figure critical = [] {
        NyquistData d;
        d.title = "K = -1";
        d.w = test::logGrid(0.01, 1000, 301);
        for (double w : d.w) {
            const std::complex<double> p = test::loopP(w);
            d.re.push_back(p.real());
            d.im.push_back(p.imag());
        }
        d.k = -1;
        d.markedRe = {-1.2};
        return nyquistFigure(d);
    }();
    const std::pair<const char*, Figure> figures[] = {
        {"bode", test::bodeFixture(true)},          {"nyquist", test::nyquistFixture(false)},
        {"log radius", test::nyquistFixture(true)}, {"sensitivity", test::sensitivityFixture()},
        {"pole-zero", test::poleZeroFixture()},     {"tolerance", test::toleranceFixture()},
        {"K = -1", critical},
    };
    for (const auto& [name, f] : figures)
        for (const auto& [w, h] : {std::pair{1200, 800}, std::pair{900, 600}, std::pair{600, 600}}) {
            std::vector<TextItem> texts;
            renderFigure(f, w, h, nullptr, &texts);
            ASSERT_GT(texts.size(), 5u) << name;
            for (size_t i = 0; i < texts.size(); ++i)
                for (size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(overlaps(texts[i].box, texts[j].box))
                        << name << " " << w << "x" << h << ": \"" << texts[i].text << "\" and \"" << texts[j].text << "\"";
        }
    // Both notes of the coinciding points are there.
    std::vector<TextItem> texts;
    renderFigure(critical, 1200, 800, nullptr, &texts);
    int notes = 0;
    for (const TextItem& t : texts) notes += t.text == "-1" || t.text == "1/K = -1";
    EXPECT_EQ(notes, 2);
}

// A type-1 loop 680/(s(s+1)(s/10+1)) swept from w = 1 ... 100: |L| = 680
// at its first point dwarfs -1, so the view is around the critical point:
// -1 inside, the unit circle at least a tenth of the plot both ways; the
// branches are joined by the arc at infinity (clockwise, 180 degrees, at
// the radius of the curve's ends). --zoom all (whole) shows all of it.
NyquistData typeOneLoop() {
    NyquistData d;
    d.title = "TYPE 1";
    d.w = test::logGrid(1, 100, 201);
    for (double w : d.w) {
        const std::complex<double> s(0, w);
        const std::complex<double> p = 680.0 * 0.5 / (s * (s + 1.0) * (s / 10.0 + 1.0));
        d.re.push_back(p.real());
        d.im.push_back(p.imag());
    }
    d.originPoles = 1;
    return d;
}

TEST(PlotBuilders, NyquistViewAroundTheCriticalPoint) {
    const NyquistData d = typeOneLoop();
    std::vector<PanelGeometry> g;
    renderFigure(nyquistFigure(d), 1200, 800, &g);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_LT(g[0].x.min, -1);
    EXPECT_GT(g[0].x.max, -1);
    EXPECT_LT(g[0].y.min, 0);
    EXPECT_GT(g[0].y.max, 0);
    EXPECT_GE(2 / (g[0].x.max - g[0].x.min), 0.1);
    EXPECT_GE(2 / (g[0].y.max - g[0].y.min), 0.1);
    EXPECT_NE(nyquistFigure(d).footnote.find("critical point"), std::string::npos);

    NyquistData whole = d;
    whole.view = NyquistView::whole;
    renderFigure(nyquistFigure(whole), 1200, 800, &g);
    EXPECT_LT(g[0].x.min, d.re.front());
    EXPECT_LT(g[0].y.min, d.im.front());

    // The arc: from the end of the mirror (w = 0-) clockwise to the start.
    const Figure f = nyquistFigure(d);
    const Series* arc = nullptr;
    for (const Series& s : f.panels[0].series)
        if (s.label.find("arc at infinity") != std::string::npos) arc = &s;
    ASSERT_TRUE(arc);
    const double r = std::hypot(d.re[0], d.im[0]);
    EXPECT_NEAR(arc->x.front(), d.re[0], 1e-9 * r);
    EXPECT_NEAR(arc->y.front(), -d.im[0], 1e-9 * r);
    EXPECT_NEAR(arc->x.back(), d.re[0], 1e-9 * r);
    EXPECT_NEAR(arc->y.back(), d.im[0], 1e-9 * r);
    for (size_t i = 0; i < arc->x.size(); ++i) EXPECT_NEAR(std::hypot(arc->x[i], arc->y[i]), r, 1e-9 * r);
    // Through the positive real axis (clockwise from +90 to -90 degrees).
    EXPECT_NEAR(arc->x[arc->x.size() / 2], r, 0.02 * r);
}

// Where P(0) is known the curve starts there and its start is w = 0.
TEST(PlotBuilders, NyquistStartsAtWZero) {
    NyquistData d;
    d.w = test::logGrid(0.01, 1000, 301);
    for (double w : d.w) {
        const std::complex<double> p = test::loopP(w);
        d.re.push_back(p.real());
        d.im.push_back(p.imag());
    }
    d.atZero = std::complex<double>(20, 0);
    const Figure f = nyquistFigure(d);
    const Panel& p = f.panels[0];
    for (const Series& s : p.series)
        if (s.label == "w > 0") {
            EXPECT_EQ(s.x.front(), 20);
            EXPECT_EQ(s.y.front(), 0);
        }
    bool start = false;
    for (const Marker& m : p.markers) start = start || (m.note == "w = 0" && m.x == 20 && m.y == 0);
    EXPECT_TRUE(start);
}

// Amplifier poles at -1000 and -1E6 beside the filter's poles near 1: the
// map shows the filter's poles at least a tenth of the plot wide and the
// far ones as arrows at its edge with their values.
TEST(PlotBuilders, PoleZeroMapShowsTheDominantRoots) {
    PoleZeroData d;
    d.poles = {{-0.5, 0.9}, {-0.5, -0.9}, {-1000, 0}, {-1e6, 0}};
    d.zeros = {{0, 0}};
    std::vector<PanelGeometry> g;
    const Figure f = poleZeroFigure(d);
    renderFigure(f, 1200, 800, &g);
    EXPECT_GE(0.5 / (g[0].x.max - g[0].x.min), 0.1);
    EXPECT_GE(1.8 / (g[0].y.max - g[0].y.min), 0.1);
    std::vector<std::string> notes;
    for (const Marker& m : f.panels[0].markers)
        if (m.shape == MarkerShape::arrow) {
            EXPECT_FALSE(g[0].frame.contains(g[0].toX(m.x), g[0].toY(m.y)));  // drawn at the edge
            EXPECT_EQ(m.y, 0);
            notes.push_back(m.note);
        }
    EXPECT_EQ(notes, (std::vector<std::string>{"pole -1000", "pole -1e+06"}));
    PoleZeroData whole = d;
    whole.view = PoleZeroView::whole;
    renderFigure(poleZeroFigure(whole), 1200, 800, &g);
    EXPECT_LT(g[0].x.min, -1e6);
}

// Equal curves are one line with one legend entry; overlays are drawn
// dashed with their own entries.
TEST(PlotBuilders, EqualSensitivityCurvesShareOneEntry) {
    SensitivityPlotData d;
    d.w = {1, 2, 3};
    d.curves = {{"L1", {0.1, 0.2, 0.1}}, {"L2", {0.5, -0.3, 0.2}}, {"C1", {0.2, 0.1, 0}}, {"L4", {0.5, -0.3, 0.2}}};
    d.overlays = {{"measured", {1, 2}, {{"L1", {0.1, 0.25}}}}};
    const Figure f = sensitivityFigure(d);
    std::vector<std::string> labels;
    for (const Series& s : f.panels[0].series) labels.push_back(s.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"L2 = L4", "L1", "C1", "measured: L1"}));
    EXPECT_EQ(f.panels[0].series.back().dash, Dash::dashed);
}

// A linear sweep has a linear frequency axis: ticks at equal steps, the
// ends of the data at the ends of the frame; overlays are series of their own.
TEST(PlotBuilders, BodeOnALinearAxisWithAnOverlay) {
    BodeData d;
    for (int i = 0; i <= 100; ++i) {
        d.w.push_back(100 + 9 * i);
        d.db.push_back(-0.01 * i);
        d.phaseDeg.push_back(-0.5 * i);
    }
    d.frequencyScale = Scale::linear;
    d.overlays = {{"measured", {100, 500, 1000}, {0, -0.5, -1.1}, {}}};
    const Figure f = bodeFigure(d);
    std::vector<PanelGeometry> g;
    renderFigure(f, 1200, 800, &g);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[1].xScale, Scale::linear);
    std::vector<double> majors;
    for (const Tick& t : g[1].x.ticks)
        if (t.major) majors.push_back(t.value);
    ASSERT_GE(majors.size(), 4u);
    for (size_t i = 1; i < majors.size(); ++i) EXPECT_NEAR(majors[i] - majors[i - 1], majors[1] - majors[0], 1e-9);
    EXPECT_NEAR(g[1].toX(550) - g[1].toX(100), g[1].toX(1000) - g[1].toX(550), 1e-6);
    ASSERT_EQ(f.panels[0].series.size(), 2u);
    EXPECT_EQ(f.panels[0].series[1].label, "measured");
    EXPECT_EQ(f.panels[0].series[0].label, "response");
}

// A line hidden exactly under another joins its legend entry; a marker
// beyond the view has none.
TEST(PlotRender, LegendNamesHiddenLinesWithTheLineOverThemAndOnlyMarkersInView) {
    Figure f;
    Panel p;
    p.x = axis("x");
    p.y = axis("y");
    p.x.min = 0, p.x.max = 1, p.y.min = 0, p.y.max = 1;
    p.series.push_back(line("L2", {0, 1}, {0.2, 0.8}, seriesColor(0)));
    p.series.push_back(line("C1", {0, 1}, {0.5, 0.5}, seriesColor(1)));
    p.series.push_back(line("L4", {0, 1}, {0.2, 0.8}, seriesColor(2)));
    p.markers.push_back(marker(0.5, 0.2, MarkerShape::dot, kRed, "seen"));
    p.markers.push_back(marker(5, 0.2, MarkerShape::dot, kRed, "beyond"));
    f.panels = {p};
    std::vector<TextItem> texts;
    renderFigure(f, 900, 600, nullptr, &texts);
    std::vector<std::string> strings;
    for (const TextItem& t : texts) strings.push_back(t.text);
    auto has = [&](const std::string& s) { return std::find(strings.begin(), strings.end(), s) != strings.end(); };
    EXPECT_TRUE(has("L2 = L4"));
    EXPECT_TRUE(has("C1"));
    EXPECT_FALSE(has("L4"));
    EXPECT_TRUE(has("seen"));
    EXPECT_FALSE(has("beyond"));
}

TEST(PlotBuilders, TopSensitivitiesByPeakMagnitude) {
    std::vector<SensitivityCurve> curves = {
        {"R1", {0.1, -0.3}}, {"R2", {2, NAN}}, {"C1", {-0.5, 0.2}}, {"C2", {0.3, 0.1}}, {"L1", {0, 0}}};
    EXPECT_EQ(topCurves(curves, 3), (std::vector<size_t>{1, 2, 0}));
    // Equal peaks keep the order of the list.
    EXPECT_EQ(topCurves(curves, 10), (std::vector<size_t>{1, 2, 0, 3, 4}));
    EXPECT_TRUE(topCurves(curves, 0).empty());
    const Figure f = test::sensitivityFixture();
    EXPECT_EQ(f.panels[0].series.size(), 6u + 0u);  // six curves (the zero line is a guide)
}

}  // namespace
}  // namespace koru::plot

namespace koru::plot {
namespace {

// Data no plot should choke on: nothing at all, nothing finite, one point,
// values at the ends of double, a log axis given values <= 0, ranges of
// zero width, fixed ends the wrong way round. Each is drawn (the frame and
// its ticks at least) and its ticks lie inside the axis.
TEST(PlotRender, DegenerateDataIsDrawn) {
    const double inf = INFINITY, nan = NAN;
    struct Case {
        const char* name;
        std::vector<double> x, y;
        Scale xScale;
    } cases[] = {
        {"nothing", {}, {}, Scale::linear},
        {"not a number", {nan, nan}, {nan, nan}, Scale::linear},
        {"one point", {3}, {4}, Scale::linear},
        {"ends of double", {-1.7e308, 0, 1.7e308}, {-1.7e308, 1, 1.7e308}, Scale::linear},
        {"infinities", {1, 2, 3}, {-inf, 0, inf}, Scale::linear},
        {"log of <= 0", {-1, 0, 1e-320, 1e308}, {1, 2, 3, 4}, Scale::log},
        {"constant", {1, 1, 1}, {5, 5, 5}, Scale::log},
    };
    for (const Case& c : cases) {
        for (bool equal : {false, true}) {
            Figure f;
            f.title = c.name;
            Panel p;
            p.x = axis("x", c.xScale);
            p.y = axis("y");
            p.equalAspect = equal && c.xScale == Scale::linear;
            p.series.push_back(line("s", c.x, c.y, seriesColor(0)));
            p.series.back().arrows = true;
            p.bands.push_back(band("b", c.x, c.y, c.y, seriesColor(1)));
            for (size_t i = 0; i < c.x.size(); ++i) p.markers.push_back(marker(c.x[i], c.y[i], MarkerShape::cross, kRed, "m"));
            f.panels = {p, p};
            f.sharedX = true;
            std::vector<PanelGeometry> g;
            const RgbImage img = renderFigure(f, 600, 400, &g);
            ASSERT_EQ(img.width, 600) << c.name;
            ASSERT_EQ(g.size(), 2u);
            for (const PanelGeometry& pg : g) {
                EXPECT_TRUE(std::isfinite(pg.x.min) && std::isfinite(pg.x.max) && pg.x.min < pg.x.max) << c.name;
                EXPECT_TRUE(std::isfinite(pg.y.min) && std::isfinite(pg.y.max) && pg.y.min < pg.y.max) << c.name;
                for (const Tick& t : pg.y.ticks) {
                    EXPECT_GE(t.value, pg.y.min) << c.name;
                    EXPECT_LE(t.value, pg.y.max) << c.name;
                }
            }
        }
    }
    // Fixed ends the wrong way round and of zero width.
    Figure f;
    Panel p;
    p.x = axis("x");
    p.x.min = 5;
    p.x.max = 1;
    p.y = axis("y");
    p.y.min = 2;
    p.y.max = 2;
    p.series.push_back(line("", {1, 5}, {2, 2}, kBlack));
    f.panels = {p};
    std::vector<PanelGeometry> g;
    EXPECT_EQ(renderFigure(f, 300, 200, &g).width, 300);
    EXPECT_LT(g[0].x.min, g[0].x.max);
    EXPECT_LT(g[0].y.min, g[0].y.max);
    EXPECT_TRUE(std::isfinite(g[0].toY(2)));
}

}  // namespace
}  // namespace koru::plot
