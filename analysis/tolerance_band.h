// First-order tolerance bands from normalized sensitivities.
//
// With S_i the sensitivity of a quantity y (|H(jw)|, a pole's Q or wo) to
// element i, (dy/y) / (dx_i/x_i), and t_i the element's tolerance:
//   worst case  dy/y = sum |S_i| t_i                 (every element at the
//                                                     end of its range that
//                                                     moves y the same way)
//   RSS         dy/y = sqrt(sum (S_i t_i)^2)         (root sum of squares)
//   sigma       dy/y = sqrt(sum (S_i sigma_i)^2)     the standard deviation
//               of y for independent elements, sigma_i = t_i / sqrt(3) for
//               values uniform within their tolerance (then RSS = sqrt(3)
//               sigma), t_i / 3 for normal ones (the tolerance read as
//               three sigma)
// In dB a relative band d becomes db + 20 log10(1 - d) ... db + 20
// log10(1 + d); where d reaches 1 the lower edge does not exist (|H| may
// reach 0 to first order).
// Both bands are first order: they hold for small tolerances, and the
// Monte Carlo run (monte_carlo.h) shows where they stop holding.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace koru {

enum class ToleranceDistribution { uniform, normal };

// "uniform" / "normal".
const char* distributionName(ToleranceDistribution d);
// The standard deviation of an element's relative deviation.
double elementSigma(double tolerance, ToleranceDistribution d);

struct RelativeSpread {
    double worst = 0;
    double rss = 0;
    double sigma = 0;
};

// Elements with tolerance 0 take no part (their sensitivity may be
// missing, given as not a number). Sizes must agree.
RelativeSpread relativeSpread(std::span<const double> sensitivities, std::span<const double> tolerances,
                              ToleranceDistribution d);

struct DbBand {
    std::optional<double> low, high;
};
DbBand dbBand(double db, double relative);

struct ToleranceBandPoint {
    double w = 0;
    std::optional<double> db;
    std::optional<double> worstLowDb, worstHighDb, rssLowDb, rssHighDb;
    RelativeSpread spread;
    std::string note;  // why a value is missing
};

// The bands at every frequency. db[k]: the nominal |H| in dB (missing
// where H has no value); sensitivities[i][k] of element i (missing where
// it does not exist); tolerances[i] of element i.
std::vector<ToleranceBandPoint> toleranceBands(const std::vector<double>& w,
                                               const std::vector<std::optional<double>>& db,
                                               const std::vector<std::vector<std::optional<double>>>& sensitivities,
                                               const std::vector<double>& tolerances, ToleranceDistribution d);

}  // namespace koru
