// koru-analyze nichols: the open loop over the sweep as the Nichols chart
// reads it, its gain in dB against its (unwrapped) phase; --plot draws it
// over the M contours (|T| of the loop closed with unit negative feedback,
// T = P/(1 + P)) and the N contours (arg T).
//
// CSV: w, db, phase_deg, note. JSON: points [{w, db, phase_deg}].
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/plot_output.h"
#include "tools/analyze/result_writers.h"

namespace koru::analyze {

void runNichols(CommandContext& context) {
    const NetworkFunction& fn = context.input.function;
    const FrequencyResponse r =
        computeFrequencyResponse(fn.numerator, fn.denominator, context.frequencies, {fn.zeros, fn.poles});
    if (context.options.plot) {
        plotNichols(r, context);
    }
    const FrequencyUnits& u = context.units;
    writeResult<ResponsePoint>(
        "points", r.points,
        [&](const ResponsePoint& p) {
            return Record{{{"w", u.unit, u.shown(p.w)}, {"db", "dB", p.db}, {"phase_deg", "deg", p.phaseDeg}},
                          {p.w, p.note}};
        },
        context);
}

}  // namespace koru::analyze
