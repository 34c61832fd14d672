// The frequency transformations of a lowpass prototype whose edge is at
// w = 1 rad/s:
//   lowpass   s -> s / wc
//   highpass  s -> wc / s
//   bandpass  s -> (s^2 + w0^2) / (B s)     edges w0^2 = lo hi, B = hi - lo
//   bandstop  s -> B s / (s^2 + w0^2)
// Every zero and pole is mapped by its own formula (a bandpass pole p gives
// the roots of s^2 - p B s + w0^2); the zeros at infinity of the prototype
// become zeros at 0 (highpass, bandpass) or at +-j w0 (bandstop). The gain
// keeps the value at the mapped points.
#pragma once

#include "design/filter_family.h"
#include "design/zpk.h"

namespace koru::design {

// `lo` is the edge wc of a lowpass or highpass; `lo`, `hi` the edges of a
// band (rad/s).
Zpk transformPrototype(const Zpk& prototype, FilterType type, double lo, double hi = 0);

// The prototype's frequency of the stop edge(s), for the passband edge(s)
// at 1: lowpass ws/wp, highpass wp/ws, bandpass and bandstop the smaller of
// the two stop edges mapped by the transformation of the passband.
double normalizedStopEdge(FilterType type, const double pass[2], const double stop[2]);

// A prototype with s scaled: H(s * scale) (its edge at 1 / scale).
Zpk scalePrototype(const Zpk& prototype, double scale);

}  // namespace koru::design
