// The Nyquist plot in the true complex plane (one unit as long on both
// axes): the branch of positive frequencies and its mirror, the negative
// frequencies, with arrows in the direction of increasing w; the unit
// circle; the critical point -1 (feedback gain K = -1) and, with a gain K,
// the point 1/K, the critical point of the loop with gain K fed back.
//
// With logRadius every point keeps its angle and its distance r from the
// origin becomes log2(1 + r): 0, 1 and the unit circle stay where they
// are, and a curve that runs off to infinity still leaves the
// neighbourhood of the critical point readable. Circles of |P| = 10, 100,
// ... are then drawn to read the compressed distances.
//
// A curve that dwarfs the critical point is shown around it (NyquistView),
// with a footnote saying how far the curve reaches.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "plot/figure.h"

namespace koru::plot {

// What the plot shows: all of the curve, or the neighbourhood of the
// critical point (-1 with the unit circle, the marked crossings and 1/K
// near it); automatic: the neighbourhood when the curve's extent dwarfs the
// unit circle (more than kDwarfingExtent) on a linear radius.
enum class NyquistView { automatic, whole, critical };
inline constexpr double kDwarfingExtent = 20;

struct NyquistData {
    std::string title;
    std::vector<double> w, re, im;  // the branch of positive w, w ascending
    std::optional<double> k;        // feedback gain: marks 1/K
    bool logRadius = false;
    // Real-axis crossings to mark (for example the margins' phase crossings).
    std::vector<double> markedRe;
    // P(0) where it is finite: the curve starts there, at w = 0.
    std::optional<std::complex<double>> atZero;
    // Poles at the origin (integrators): the branches are joined by the arc
    // at infinity that w = 0- ... 0+ sweeps, clockwise through 180 degrees
    // per pole, drawn at the radius of the curve's ends.
    int originPoles = 0;
    NyquistView view = NyquistView::automatic;
};

Figure nyquistFigure(const NyquistData& data);

// The log-compressed radius of a point: angle kept, r -> log2(1 + r).
void compressRadius(double& re, double& im);

}  // namespace koru::plot
