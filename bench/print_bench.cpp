// Speed of koru-print on text printouts: N characters of ESC/P text (lines
// of 78 characters) interpreted and drawn as PDF pages and as 144 dpi PNG
// pages in memory, as the program does. The goal is linear time (the time
// per character the same for every size) of at most 3.7 microseconds a
// character; the items/s column gives the characters a second.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/escp_render.h"

namespace koru {
namespace {

std::string textPrintout(size_t characters) {
    const std::string line = std::string("The quick brown fox jumps over the lazy dog 0123456789 ") +
                             "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 a rule of 196 and more text" + "\r\n";
    std::string text = "\x1b" "A\r\n";
    while (text.size() < characters) text += line;
    text.resize(characters);
    return text;
}

const Font* font() { return printerFont(); }

void BM_TextToPdf(benchmark::State& state) {
    const std::string job = textPrintout(size_t(state.range(0)));
    const std::string path = "/tmp/koru_print_bench_" + std::to_string(state.range(0)) + ".pdf";
    for (auto _ : state) {
        const Printout printout = interpretEscp(job);
        std::string error;
        if (!writePrintoutPdf(printout.pages, path, font(), &error)) state.SkipWithError(error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextToPdf)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_TextToPngPages(benchmark::State& state) {
    const std::string job = textPrintout(size_t(state.range(0)));
    const std::string prefix = "/tmp/koru_print_bench_" + std::to_string(state.range(0));
    for (auto _ : state) {
        const Printout printout = interpretEscp(job);
        std::string error;
        if (!writePrintoutPngs(printout.pages, prefix, 144, font(), 1, nullptr, &error))
            state.SkipWithError(error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextToPngPages)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace koru

BENCHMARK_MAIN();
