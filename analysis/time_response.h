// The step and impulse responses of a network function, exactly from its
// poles and residues (no numerical integration); of a circuit the same way
// from its own poles and residues (analysis/circuit_time_function.h).
//
// H(s) = k prod(s - z_i) / prod(s - p_j) is taken apart into partial
// fractions. Poles that lie within 1E-3 of each other (relative to their
// size) are one pole of multiplicity m at their mean: the root finder gives
// a root of multiplicity m as a cluster about eps^(1/m) wide, and for
// distinct poles that close the repeated pole differs from them by a
// relative (delta t)^2 / 24, below 1E-6 over the ranges used here. At a pole
// c of multiplicity m, G(e) = H(c + e) e^m has the Taylor coefficients g_0
// ... g_(m-1) (products of the series of the other factors), and
//   L^-1 { g_l / (s - c)^(m - l) } = g_l t^(m-1-l) / (m-1-l)! e^(c t).
// The step response is the inverse transform of H(s)/s (a pole at the
// origin added). A numerator of the denominator's degree adds k delta(t)
// to the impulse response (reported, not sampled) and k to the step; a
// higher numerator degree has derivatives of delta(t), which are left out
// and noted.
//
// The default range runs until settled when every pole decays: the later of
// 1.5 times the settling time (within the settle band; the impulse response
// settles about 0 within the band of its largest |y|) and five of the
// fastest time constants, at most ten of the slowest.
//
// Step information (of the step only): the final value H(0) when every pole
// lies in the open left half plane; rise time from the first crossing of
// 10 % to that of 90 % of the final value; the peak (the largest y/final)
// and its time, the overshoot (peak - final)/|final| in percent; the
// settling time, the last time |y - final| exceeds --settle percent of
// |final| (of the largest |y| when the final value is 0); the undershoot,
// the largest excursion opposite to the final value in percent of |final|.
// They are read from 20001 points over the range (or the samples, when
// more), whatever the samples asked for, and the crossings and the peak are
// refined on the exact y(t) between them (bisection, golden section).
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit_model.h"
#include "common/network_function.h"

namespace koru {

// One pole of multiplicity coefficients.size(): the time function
// e^(c t) sum_l coefficients[l] t^(m-1-l) / (m-1-l)!.
struct PoleTerm {
    std::complex<double> pole;
    std::vector<std::complex<double>> coefficients;  // g_0 ... g_(m-1)
};

// The inverse Laplace transform of a rational function.
struct TimeFunction {
    std::vector<PoleTerm> terms;
    double impulse = 0;           // weight of delta(t) (numerator of the denominator's degree)
    bool higherImpulses = false;  // numerator degree above: derivatives of delta(t) left out

    // The regular part at t >= 0.
    double at(double t) const;
};

// The transform of N(s)/D(s) / s^extraPolesAtOrigin, from the zeros and
// poles when they are given and complete (they are then the roots of the
// polynomials, polished on them by Newton steps), otherwise from the roots
// of the polynomials.
TimeFunction inverseLaplace(const std::vector<double>& numerator, const std::vector<double>& denominator,
                            const std::vector<Root>& zeros, const std::vector<Root>& poles,
                            int extraPolesAtOrigin = 0);

struct StepInfo {
    std::optional<double> final, riseTime, peak, peakTime, overshootPct, settlingTime, undershootPct;
    std::optional<double> riseStart;  // where y passes 10 % of the final value
};

struct TimePoint {
    double t = 0;
    double y = 0;
};

enum class TimeResponseKind { step, impulse };

struct TimeResponseOptions {
    std::optional<double> to;  // the end of the range; default: until settled (defaultRange)
    int points = 1001;
    double settlePct = 2;
};

struct TimeResponse {
    std::vector<TimePoint> points;
    StepInfo info;      // step only
    bool settles = false;  // every pole in the open left half plane
    double impulse = 0;    // weight of delta(t) in the response
    std::vector<std::string> notes;
};

// The response of num/den (ascending coefficients) with its zeros and poles.
// A function without poles is a constant gain: its step is that constant and
// its impulse response the impulse alone.
TimeResponse computeTimeResponse(TimeResponseKind kind, const NetworkFunction& function,
                                 const TimeResponseOptions& options);

// The response of a circuit from its own poles and residues
// (analysis/circuit_time_function.h), no N/D: for circuits whose
// coefficients double precision cannot hold. The step's final value is H(0)
// solved on the circuit.
TimeResponse computeTimeResponse(TimeResponseKind kind, const CircuitModel& circuit,
                                 const TimeResponseOptions& options);

// The step's transform H(s)/s of an impulse response's: each pole's series
// times that of 1/s about it, and a term at the origin of weight H(0)
// (`atZero` where known, else H(oo) less the pole terms at 0), joined to a
// pole there.
TimeFunction stepFunction(const TimeFunction& impulse, std::optional<double> atZero = std::nullopt);

}  // namespace koru
