// koru-analyze response: H(jw) over the sweep.
//
// CSV columns: w, magnitude, db, phase_deg (unwrapped), phase_360_deg,
// group_delay, note. JSON: points [{w, magnitude, db, phase_deg,
// phase_360_deg, group_delay}] and notes [{w, reason}].
#include "analysis/frequency_response.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/plot_output.h"
#include "tools/analyze/result_writers.h"

namespace koru::analyze {

namespace {

// The fields of a point of the response.
Record responseFields(const ResponsePoint& p, const FrequencyUnits& u) {
    return {{{"w", u.unit, u.shown(p.w)},
             {"magnitude", "", p.magnitude},
             {"db", "dB", p.db},
             {"phase_deg", "deg", p.phaseDeg},
             {"phase_360_deg", "deg", p.phase360},
             {"group_delay", u.delayUnit, p.groupDelay ? std::optional<double>(u.shownDelay(*p.groupDelay)) : std::nullopt}},
            {p.w, p.note}};
}

}  // namespace

void runResponse(CommandContext& context) {
    const FrequencyResponse response = inputResponse(context.input, context.frequencies);
    if (context.options.plot) {
        plotResponse(response, context);
    }
    const FrequencyUnits& u = context.units;
    writeResult<ResponsePoint>("points", response.points, [&](const ResponsePoint& p) { return responseFields(p, u); },
                               context);
}

}  // namespace koru::analyze
