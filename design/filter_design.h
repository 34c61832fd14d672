// The designer's one entry point: the requirements and the choices of
// realization in, the ideal function, its sections, the circuit of
// standard parts and its check out.
//
//   DesignOptions -> designFilter -> DesignResult
//
// The realized circuit is imported exactly as koru-import imports its
// netlist (the frequencies normalized to `normalizeHz`, which the data
// files then carry), and every figure of the check comes from the analyses
// on that import. `best` realizes every topology that applies, checks
// each, and keeps the first of the ranking: by yield with a Monte Carlo
// run, by the worst-case margin otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/network_function.h"
#include "design/approximation.h"
#include "design/design_check.h"
#include "design/realization.h"
#include "design/sections.h"
#include "tools/import/import_circuit.h"

namespace koru::design {

struct DesignOptions {
    FilterRequirements wanted;
    Topology topology = Topology::none;
    bool best = false;  // --realize best (topology is then ignored)
    PartSeries parts{*eSeriesNamed("E96"), *eSeriesNamed("E12"), 1e4};
    AmplifierModel amplifier;
    std::string tolerances;  // "R=1%,C=5%": kinds and part names
    int monteCarlo = 0;
    uint64_t seed = 1;
    int threads = 0;  // 0: one per core
    std::string title;  // of the netlist and the data file (default: the requirements)
};

struct RankingEntry {
    Topology topology = Topology::none;
    double worstCaseDb = 0;         // DesignCheck::worstCaseMarginDb
    std::optional<double> yield;    // with a Monte Carlo run
    std::string refusal;            // why the topology does not apply (then not ranked)
};

struct DesignResult {
    Approximation approximation;
    std::vector<Section> sections;
    std::optional<Realization> realization;
    std::optional<ImportedCircuit> circuit;  // the realization imported
    // Why the importer gave the circuit no N/D (its message), when it
    // refused it: the check then solved the circuit's matrix alone, and no
    // DATAFILE.DAT can be written.
    std::string functionRefusal;
    NetworkFunction function;                // DATAFILE.DAT without a realization
    double normalizeHz = 1;
    double fromHz = 1, toHz = 1e6;           // the range of the curves and the netlist's sweep
    std::string title;
    DesignCheck check;
    std::vector<RankingEntry> ranking;       // best: ranked first, refused last
};

// Throws UsageError (requirements that cannot be read), DesignError (no
// order meets it, a topology that cannot realize the family), ToleranceError.
DesignResult designFilter(const DesignOptions& options);

// The topologies that `best` tries for a family.
std::vector<Topology> applicableTopologies(Family family, FilterType type);

}  // namespace koru::design
