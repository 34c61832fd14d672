// What loopcheck and dualfn compute from a network-function file they have
// read: the sweep from the settings kept in the block, the response table
// with its end rows, the margins, the Nyquist criterion and the
// realizability test (loopcheck), the complementary function (dualfn).
// A file is trusted once it reads; nothing in it may crash a computation.
#include <cstdint>

#include "common/data_items.h"
#include "common/frequency_grid.h"
#include "common/network_function.h"
#include "analysis/complement.h"
#include "fuzz/fuzz_support.h"
#include "stability/criterion.h"
#include "stability/margins.h"
#include "stability/nyquist_transform.h"
#include "stability/realizability.h"
#include "stability/response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace koru;
    NetworkFunction nf;
    try {
        nf = readNetworkFunction(fuzz::bytesOf(data, size), "DATAFILE.DAT");
    } catch (const DataFileError& e) {
        fuzz::checkClearError(e, "DATAFILE.DAT");
        return 0;
    }

    SweepSettings settings = loadSweepSettings(SweepVariant::Loopcheck, nf.params);
    applySweepDefaults(SweepVariant::Loopcheck, settings);
    // Keep a run short: the number of points is the file's (up to 1200)
    // only for small functions.
    if (nf.numerator.size() + nf.denominator.size() > 60 && settings.pointCount > 50) settings.pointCount = 50;
    const std::vector<float> grid = buildFrequencyGrid(SweepVariant::Loopcheck, settings);
    fuzz::check(grid.size() == static_cast<size_t>(settings.pointCount), "grid of another length");
    ResponseTable table;
    fillResponseTable(table, nf, grid);
    (void)computeEndRows(table, nf);
    (void)automaticExtents(table);
    const SweepBounds bounds{settings.lowerFrequency, settings.upperFrequency};
    (void)findMargins(nf, grid, table, bounds);
    (void)nyquistCriterion(nf, grid, table, bounds);
    (void)testRealizability(nf);

    const int n = nf.numeratorDegree();
    const int m = nf.denominatorDegree();
    if (!refusedDegreeMessage(n, m)) {
        const ComplementInput in = complementInput(nf);
        (void)solveComplement(in, FunctionType::highPass, Accuracy{});
        (void)solveComplement(in, FunctionType::lowPass, Accuracy{});
    }
    return 0;
}
