// The output noise of a circuit from the thermal noise of its resistors
// (and conductances), every contribution from the one adjoint solution per
// frequency.
//
// A resistor R between nodes a and b is a noise current of density
// 4kT/R (A^2/Hz) in parallel with it. The adjoint solution W (Y^T W =
// -outputSelector, circuit/adjoint_double.h) gives the output voltage of a
// unit current injected at a and drawn from b as -(W(a) - W(b)), so its
// share of the output density is |W(a) - W(b)|^2 4kT/R (V^2/Hz), for every
// resistor from one solve. The output density onoise is the root of their
// sum (V/sqrt(Hz)), the input-referred inoise = onoise / |H| with H from the
// same solve (so it needs no N/D). k = 1.380649E-23 J/K (exact, SI).
//
// An amplifier's voltage and current noise (OPAMP_1P's EN and IN, in
// examples/opamp.lib) are modelled as a simulator models them: resistors of
// 1 ohm whose noise voltage sqrt(4kT) drives a controlled source of gain
// EN/sqrt(4kT) (or IN/sqrt(4kT)); they are resistors here like any other,
// so their contribution scales with sqrt(T / 300.15 K) as in a simulator.
//
// Totals over the band: the density S(f) in V^2/Hz between two neighbouring
// frequencies is taken as the power law through both ends,
// S = S_i (f/f_i)^a, and integrated exactly (S_i f_i ln(f_i+1/f_i) where
// a = -1); a segment with a density of 0 at an end is a trapezoid. This is
// exact for the slopes of a circuit's asymptotes, and it is the rule of
// SPICE's noise totals. Each contribution is integrated on its own (its
// total the root, in V rms); the output total is the root of the sum of
// their integrals, so the shares add up to 1, and the input-referred total
// that of the integrals of each density over |H|^2.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit_model.h"

namespace koru {

inline constexpr double kBoltzmann = 1.380649E-23;     // J/K
inline constexpr double kDefaultTemperature = 300.15;  // K, 27 degrees Celsius

struct NoisePoint {
    double w = 0;                   // in the file's units
    std::optional<double> onoise;   // V/sqrt(Hz)
    std::optional<double> inoise;   // onoise / |H|; nullopt where H = 0
    std::string note;
};

struct NoiseContribution {
    int element = 0;              // 1-based
    std::vector<double> density;  // V^2/Hz at each frequency (0 where the solve failed)
    double total = 0;             // V rms over the band
    double share = 0;             // of the integral of onoise^2
};

struct NoiseAnalysis {
    std::vector<NoisePoint> points;
    std::vector<NoiseContribution> contributions;  // ranked, largest total first
    double totalOnoise = 0;                        // V rms over the band
    std::optional<double> totalInoise;             // of inoise^2, where every inoise exists
    std::vector<std::string> notes;
};

// `frequencies` in the file's units, `hertzPerUnit` their hertz (f = w *
// hertzPerUnit), the temperature in kelvin.
NoiseAnalysis computeNoise(const CircuitModel& model, const std::vector<double>& frequencies, double hertzPerUnit,
                           double temperature = kDefaultTemperature, int threads = 0);

// The integral over f of a density sampled at ascending f (the power-law
// rule above).
double integrateDensity(const std::vector<double>& hertz, const std::vector<double>& density);

}  // namespace koru
