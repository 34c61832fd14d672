// The check of a design: its response against the requirements' mask,
// the sensitivities of its parts, the first-order tolerance bands and the
// yield of a Monte Carlo run, all by the analyses of analysis/ on the
// circuit as koru-import imports the netlist (or, without a circuit, on
// the ideal function).
//
// The mask is sampled on log grids: the passband (|H| within the ripple
// below 0 dB: the deviation is the largest |dB|), the stopband (at least
// the attenuation down: the smallest attenuation); a band whose edges were
// not given is not checked. A circuit meets the mask within 1E-6 dB.
// Yield: the share of N circuits with values drawn within their tolerances
// (analysis/monte_carlo.h, seeded) that meet the mask, with its 95 % Wilson
// score interval.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit_model.h"
#include "design/approximation.h"

namespace koru::design {

inline constexpr double kMeetSlackDb = 1e-6;

struct MaskGrid {
    std::vector<double> passHz, stopHz;
};

MaskGrid maskGrid(const FilterMask& mask, double fromHz, double toHz);

struct MaskCheck {
    bool hasPass = false, hasStop = false;
    double passbandDeviationDb = 0;
    double stopbandAttenuationDb = 0;
    bool meets = false;
};

// The check of dB values at the grid's frequencies (pass ones first).
MaskCheck checkMask(const FilterMask& mask, const MaskGrid& grid, const double* db);

struct DesignYield {
    int samples = 0;
    int passed = 0;
    double fraction = 0;
    double low = 0, high = 0;  // the 95 % interval
    uint64_t seed = 1;
};

// The Wilson score interval of `passed` of `samples` at 95 %.
std::pair<double, double> wilsonInterval(int passed, int samples);

struct PartSensitivity {
    std::string name;
    double peak = 0;  // the largest |S| of |H| over the passband grid
};

struct DesignCheck {
    MaskCheck nominal;
    // Over the worst-case band (the nominal when no tolerance is given):
    // the smaller of ripple - passband deviation and attenuation - attenuation
    // reached; negative: the mask is missed.
    double worstCaseMarginDb = 0;
    bool hasTolerances = false;
    std::vector<PartSensitivity> sensitivities;
    std::optional<DesignYield> yield;
    // The curves of the plot, over fromHz ... toHz.
    std::vector<double> hz, idealDb, realizedDb;
    std::vector<double> worstLowDb, worstHighDb;   // with tolerances
    std::vector<double> monteCarloLowDb, monteCarloHighDb;  // 1 % and 99 %
};

struct CheckOptions {
    std::string tolerances;  // --tol text: "R=1%,C=5%"
    int monteCarlo = 0;
    uint64_t seed = 1;
    int threads = 0;
    double fromHz = 1, toHz = 1e6;
    // The circuit's |H| that stands for 0 dB: 1 for the active cascades,
    // sqrt(RL/Rs)/2 for a doubly terminated ladder.
    double referenceGain = 1;
};

// The elements of the model that are the design's own parts: its R, C and L
// (not the source, nor an amplifier's inside).
bool isDesignPart(const std::string& elementName);

// `model` (frequencies normalized to normalizeHz) against the mask; `ideal`
// gives the ideal curve. Throws ToleranceError for a --tol that does not fit.
DesignCheck checkCircuit(const CircuitModel& model, double normalizeHz, const Approximation& ideal,
                         const CheckOptions& options);

// The ideal function alone against the mask.
DesignCheck checkFunction(const Approximation& ideal, const CheckOptions& options);

}  // namespace koru::design
