// Axis ticks. Linear axes step by 1, 2 or 5 times a power of ten, with the
// range rounded outward to whole steps when asked. Log axes put a major
// tick on every decade and minor ticks on 2 ... 9 times it; over many
// decades the major ticks skip decades (the others become minor ticks);
// within less than a decade the major ticks are 1, 2 and 5 times powers of
// ten, or linear steps when even those are too few.
#pragma once

#include <string>
#include <vector>

#include "plot/figure.h"

namespace koru::plot {

struct Tick {
    double value = 0;
    bool major = true;
    std::string label;  // major ticks only
};

struct AxisTicks {
    double min = 0, max = 1;  // the range the axis shows
    std::vector<Tick> ticks;  // ascending, all within [min, max]
};

// Ticks of a linear axis showing at least [lo, hi] (about `target` major
// ticks). A range of zero width is widened around its value. With
// snapRange the ends are moved outward to the neighbouring ticks.
AxisTicks linearTicks(double lo, double hi, bool snapRange, int target = 6);

// Ticks at the multiples of `step` over at least [lo, hi]; with snapRange
// the ends move outward to multiples of the step.
AxisTicks steppedTicks(double lo, double hi, double step, bool snapRange);

// Ticks of a log axis showing [lo, hi] (both > 0). With snapRange the ends
// are moved outward to whole decades.
AxisTicks logTicks(double lo, double hi, bool snapRange);

AxisTicks axisTicks(Scale scale, double lo, double hi, bool snapRange);

// The label of a tick value: plain decimals with as many places as `step`
// needs; beyond 1E+5 or for a step under 1E-3 with a metric prefix (k, M,
// G, m, µ, n) or an exponent, with the significant digits the step needs
// below the value's leading digit. `extraDigits` more digits on request;
// `largest`, the largest |value| of the axis, decides the form for all.
std::string tickLabel(double value, double step, int extraDigits = 0, double largest = 0);

// Labels the major ticks of steps of `step` so that no two neighbours read
// the same: with more digits where the shortest labels would repeat.
void labelDistinctly(std::vector<Tick>& ticks, double step);
// The label of a log tick: 0.001 ... 10000 plainly, beyond that with a
// metric prefix (10k, 1M, 100µ) or an exponent (1e-15).
std::string logTickLabel(double value);

}  // namespace koru::plot
