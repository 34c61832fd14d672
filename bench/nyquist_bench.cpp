// Speed of the Nyquist plot: the plot of 1200 grid points with its end rows
// (evaluated afresh, as "Nyquist - Plot" does), drawn on the graphics screen
// coming from the text screen, and the frame a terminal gets for it (braille
// cells with the panel's text) rendered to the escape sequences of a full
// redraw. The goal is well under 50 ms of CPU for the whole of it.
//
// The function is the example's third-order Butterworth low-pass
// 1/(s^3 + 2s^2 + 2s + 1), swept from 0.01 to 100 in 1200 points; the parts
// are timed on their own as well.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "common/frequency_grid.h"
#include "common/settings.h"
#include "platform/backend_headless.h"
#include "platform/key_script.h"
#include "platform/terminal_frame.h"
#include "platform/terminal_renderer.h"
#include "stability/nyquist_plot.h"

namespace koru {
namespace {

struct PlotBench {
    explicit PlotBench(int mode) : pc(makeHeadlessBackend(parseKeyScript(""), nullptr), "bench") {
        Session& s = state.session;
        const bool vga = mode == 11;
        s.display = DisplaySettings{float(mode), 1.0f, vga ? 2.4f : 1.0f, ""};
        s.textRowFactor = textRowFactor(s.display.graphicsMode);
        s.frequencyLabel = "x 1KHz";
        s.model.numerator = {1};
        s.model.denominator = {1, 2, 2, 1};
        s.model.params[BlockEntry::NumeratorDegree] = 0;
        s.model.params[BlockEntry::DenominatorDegree] = 3;
        s.model.sourceFile = "BUTTER3.CIR";
        SweepSettings& w = state.sweep.settings;
        w.lowerFrequency = 0.01f;
        w.upperFrequency = 100;
        w.pointCount = 1200;
        w.xAxisScale = 2;
        w.yAxisScale = 2;
        state.sweep.frequencies = buildFrequencyGrid(SweepVariant::Loopcheck, w);
        state.responses = ResponseTable::forPoints(int(state.sweep.frequencies.size()));
    }
    void draw() {
        pc.display().setMode(0);  // as from the main menu: the mode switch clears
        drawNyquistPlot(pc, state, true);
    }
    std::string render() {
        TerminalRenderer renderer;  // a fresh one: the full redraw
        return renderer.render(composeTerminalFrame(pc.display()));
    }
    Pc pc;
    LoopcheckState state;
};

void BM_NyquistPlotDrawnAndRendered(benchmark::State& st) {
    PlotBench b(int(st.range(0)));
    size_t bytes = 0;
    for (auto _ : st) {
        b.draw();
        std::string out = b.render();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    st.counters["points"] = double(b.state.responses.pointCount());
    st.counters["terminal_bytes"] = double(bytes);
}
BENCHMARK(BM_NyquistPlotDrawnAndRendered)->Arg(2)->Arg(11)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_NyquistPlotDrawn(benchmark::State& st) {
    PlotBench b(int(st.range(0)));
    for (auto _ : st) {
        b.draw();
        benchmark::DoNotOptimize(b.pc.display().pixels().data());
    }
}
BENCHMARK(BM_NyquistPlotDrawn)->Arg(2)->Arg(11)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_NyquistPlotRendered(benchmark::State& st) {
    PlotBench b(int(st.range(0)));
    b.draw();
    for (auto _ : st) {
        std::string out = b.render();
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_NyquistPlotRendered)->Arg(2)->Arg(11)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace koru

BENCHMARK_MAIN();
