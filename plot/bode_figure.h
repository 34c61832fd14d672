// The Bode plot: |H| in dB over the phase in degrees, two panels sharing a
// log frequency axis; the phase is drawn unwrapped (no jumps of 360
// degrees). With margins, the gain crossings (|H| = 0 dB) are marked with
// their phase margin on the phase panel and the phase crossings (phase =
// -180 degrees, modulo 360) with their gain margin on the magnitude panel.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plot/figure.h"

namespace koru::plot {

struct BodeMargins {
    struct GainCrossing {
        double w = 0;
        double phaseMarginDeg = 0;
    };
    struct PhaseCrossing {
        double w = 0;
        double gainMarginDb = 0;
    };
    std::vector<GainCrossing> gainCrossings;
    std::vector<PhaseCrossing> phaseCrossings;
};

// A second response over its own frequencies (another circuit, a
// measurement): its own colour and legend entry; phaseDeg may be empty.
struct BodeOverlay {
    std::string label;
    std::vector<double> w, db, phaseDeg;
};

struct BodeData {
    std::string title;
    std::string frequencyLabel = "w (rad/s)";
    std::vector<double> w, db, phaseDeg;  // w ascending, > 0 on a log axis
    std::optional<BodeMargins> margins;
    Scale frequencyScale = Scale::log;  // linear for a linear sweep
    std::string label;                  // legend entry of the response when overlays are drawn
    std::vector<BodeOverlay> overlays;
};

Figure bodeFigure(const BodeData& data);

// The phase with every jump of more than 180 degrees between neighbours
// taken out by whole turns.
std::vector<double> unwrapDegrees(const std::vector<double>& phaseDeg);

// y at x on the polyline (xs ascending), interpolated in log x;
// not a number outside it.
double interpolateLogX(const std::vector<double>& xs, const std::vector<double>& ys, double x);

}  // namespace koru::plot
