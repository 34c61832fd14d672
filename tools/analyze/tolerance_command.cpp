// koru-analyze tolerance: how far |H(jw)|, Q and wo move with the elements'
// tolerances (--tol, --tol-file): the first-order worst-case and RSS bands
// at every frequency and, with --monte-carlo N, N circuits solved exactly.
//
// CSV: w, db, worst_low_db, worst_high_db, rss_low_db, rss_high_db,
// mc_p1_db, mc_p50_db, mc_p99_db, mc_min_db, mc_max_db, note (one record per
// frequency; the first record's note states the distribution). JSON: distribution, tolerances [{element, tolerance}], points
// [{w, db, worst_low_db, ...}], poles [{re, im, q, wo, q_worst, q_rss,
// wo_worst, wo_rss}], monte_carlo {samples, seed, distribution} or null,
// notes [{w, reason}].
#include <cmath>
#include <limits>

#include "analysis/tolerance_analysis.h"
#include "analysis/tolerance_rules.h"
#include "plot/tolerance_figure.h"
#include "platform/file_read.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/plot_output.h"
#include "tools/analyze/result_writers.h"

namespace koru::analyze {

namespace {

// Stands for a missing value in the plot's arrays, which hold plain doubles and must keep one
// entry per frequency.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Anything but "normal", a missing option included, gives uniform. The analysis, the JSON and the
// plot all ask this function, so they cannot name different distributions.
ToleranceDistribution distributionOf(const AnalyzeOptions& o) {
    return o.distribution && *o.distribution == "normal" ? ToleranceDistribution::normal
                                                         : ToleranceDistribution::uniform;
}

// The rules of --tol-file and then --tol (a list names later, so it holds
// over the file). A wrong list is a usage error, a wrong file an input one.
ToleranceRules readRules(const AnalyzeOptions& o) {
    // Without rules no element would have a tolerance to analyze, so one of the two sources is
    // required; both together are allowed.
    if (!o.tolerances && !o.toleranceFile)
        throw UsageError("tolerance needs --tol LIST or --tol-file FILE (for example --tol 'R=1%,C=5%')");
    ToleranceRules rules;
    if (o.toleranceFile) {
        std::string why;
        // The reader puts its reason into why, which the error below joins to the file name.
        const std::optional<std::string> text = readRegularFile(*o.toleranceFile, &why);
        if (!text) throw FatalError(*o.toleranceFile + ": " + why);
        // This call stays outside the try below, so an error in the file's text keeps its own type
        // and is not turned into a usage error.
        rules = parseToleranceFile(*text, *o.toleranceFile);
    }
    if (o.tolerances) {
        try {
            const ToleranceRules list = parseToleranceList(*o.tolerances);
            // Appending keeps the list's rules behind the file's, and that order is what gives the
            // list precedence.
            rules.rules.insert(rules.rules.end(), list.rules.begin(), list.rules.end());
        } catch (const ToleranceError& e) {
            throw UsageError(e.what());
        }
    }
    return rules;
}

// The value only decides whether there is a result: the chosen member of the spread is returned as
// it stands, a relative figure, not multiplied by the value. The member pointer lets one function
// serve both worst and rss.
std::optional<double> relativeTimes(const std::optional<double>& value, const std::optional<RelativeSpread>& s,
                                    double RelativeSpread::*member) {
    if (!value || !s) return std::nullopt;
    return (*s).*member;
}

// One frequency as both the document and the plot show it: w is already in the shown unit, and an
// empty optional is a value that does not exist. The five Monte Carlo fields stay empty when the
// point has no draw.
struct Row {
    double w;
    std::optional<double> db, worstLow, worstHigh, rssLow, rssHigh, p1, p50, p99, min, max;
    std::string note;
};

// Gives one row per analysis point in the same order. The document and the plot rely on this when
// they use a row's index to look up a.points.
std::vector<Row> rowsOf(const ToleranceAnalysis& a, const CommandContext& context) {
    std::vector<Row> rows;
    for (const TolerancePoint& p : a.points) {
        // The values are matched to Row's fields by position, so a field added to or moved in Row
        // must be followed here. The five empty braces are p1, p50, p99, min and max.
        Row r{context.units.shown(p.band.w), p.band.db, p.band.worstLowDb, p.band.worstHighDb,
              p.band.rssLowDb, p.band.rssHighDb, {}, {}, {}, {}, {}, tolerancePointNote(p)};
        if (p.monteCarlo) {
            r.p1 = p.monteCarlo->p1Db;
            r.p50 = p.monteCarlo->p50Db;
            r.p99 = p.monteCarlo->p99Db;
            r.min = p.monteCarlo->minDb;
            r.max = p.monteCarlo->maxDb;
        }
        rows.push_back(r);
    }
    return rows;
}

// The note is passed apart from the row because the first record's note carries more than the
// row's own. A default Row must work here too: toleranceDocument passes one to describe the
// columns.
Record pointRecord(const Row& r, const FrequencyUnits& u, std::string note) {
    return {{{"w", u.unit, r.w},
             {"db", "dB", r.db},
             {"worst_low_db", "dB", r.worstLow},
             {"worst_high_db", "dB", r.worstHigh},
             {"rss_low_db", "dB", r.rssLow},
             {"rss_high_db", "dB", r.rssHigh},
             {"mc_p1_db", "dB", r.p1},
             {"mc_p50_db", "dB", r.p50},
             {"mc_p99_db", "dB", r.p99},
             {"mc_min_db", "dB", r.min},
             {"mc_max_db", "dB", r.max}},
            {std::nullopt, std::move(note)}};
}

// The root and wo are frequencies and are converted to the shown unit. q has no unit, and the
// spreads are relative, so a change of unit leaves them as they are.
Record poleRecord(const PoleTolerance& p, const FrequencyUnits& u) {
    return {{{"re", "", u.shown(p.root.re)},
             {"im", "", u.shown(p.root.im)},
             {"q", "", p.q},
             {"wo", "", p.wo ? std::optional<double>(u.shown(*p.wo)) : std::nullopt},
             {"q_worst", "", relativeTimes(p.q, p.qSpread, &RelativeSpread::worst)},
             {"q_rss", "", relativeTimes(p.q, p.qSpread, &RelativeSpread::rss)},
             {"wo_worst", "", relativeTimes(p.wo, p.woSpread, &RelativeSpread::worst)},
             {"wo_rss", "", relativeTimes(p.wo, p.woSpread, &RelativeSpread::rss)}}};
}

// The CSV table is the points alone, so the distribution is stated in the
// note of its first line.
Document toleranceDocument(const std::vector<Row>& rows, const ToleranceAnalysis& a,
                           const std::vector<double>& tolerances, const CommandContext& context) {
    // The circuit is dereferenced without a test, so the command must have been given a netlist.
    const CircuitModel& model = *context.input.circuit;
    const AnalyzeOptions& o = context.options;
    const FrequencyUnits& u = context.units;
    const std::string distribution = distributionStatement(distributionOf(o), a.samples > 0);
    // A circuit can have frequency bands and yet no N/D to take poles from; the reason is then
    // stated both in the first CSV line and in the notes.
    const std::string noPoles =
        context.input.noFunctionReason.empty() ? "" : "no pole bands: " + context.input.noFunctionReason;
    const std::string stated = distribution + (noPoles.empty() ? "" : "; " + noPoles);
    std::vector<Record> points;
    for (const Row& r : rows) {
        // The first record joins the distribution, the missing-poles reason and its own note with
        // semicolons; later records carry their own note alone. points is still empty while the
        // first argument is built, which is how the first row is recognized.
        points.push_back(pointRecord(r, u, points.empty() ? stated + (r.note.empty() ? "" : "; " + r.note) : r.note));
    }
    std::vector<Record> given;
    for (size_t i = 0; i < tolerances.size(); ++i) {
        // The tolerances run parallel to the model's elements, so index i names the element.
        // Elements with zero tolerance are left out: of 0.01, 0 and 0.05, the first and third are
        // listed.
        if (tolerances[i] == 0) continue;
        given.push_back({{{"element", "", model.function.elements[i].name}, {"tolerance", "", tolerances[i]}}});
    }
    std::optional<Record> monteCarlo;
    if (a.samples > 0) {
        // The seed falls back to 1 here and in runTolerance; the two must agree, or the output
        // would report a seed that was not the one used.
        monteCarlo = Record{{{"samples", "", static_cast<long long>(a.samples)},
                             {"seed", "", static_cast<long long>(o.seed.value_or(1))},
                             {"distribution", "", std::string(distributionName(distributionOf(o)))}}};
    }
    Document doc;
    doc.members = {scalar("distribution", distribution),
                   {"tolerances", std::move(given)},
                   {"points", std::move(points), csvLines(), pointRecord({}, u, "")},
                   {"poles", recordsOf(a.poles, poleRecord, u)},
                   {"monte_carlo", monteCarlo}};
    // The note takes its frequency from the analysis point, before conversion to the shown unit,
    // unlike the row's w.
    for (size_t k = 0; k < rows.size(); ++k)
        if (!rows[k].note.empty()) doc.notes.push_back({a.points[k].band.w, rows[k].note});
    for (const PoleTolerance& p : a.poles)
        if (!p.note.empty())
            doc.notes.push_back({std::nullopt, "pole " + std::to_string(p.root.re) + ", " + std::to_string(p.root.im) +
                                                   ": " + p.note});
    if (!noPoles.empty()) doc.notes.push_back({std::nullopt, noPoles});
    return doc;
}

// Every array gets one entry per row, so that index k means the same frequency throughout.
void plotTolerance(const std::vector<Row>& rows, const ToleranceAnalysis& a, const std::string& described,
                   const CommandContext& context) {
    plot::ToleranceBandData d;
    d.title = plotTitle(context);
    d.frequencyLabel = frequencyAxisLabel(context);
    auto v = [](const std::optional<double>& x) { return x.value_or(kNan); };
    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& r = rows[k];
        d.w.push_back(r.w);
        d.db.push_back(v(r.db));
        // Where the worst case reaches 100 % its lower edge is minus infinity.
        d.worstLowDb.push_back(r.db && r.worstHigh && !r.worstLow ? -std::numeric_limits<double>::infinity() : v(r.worstLow));
        d.worstHighDb.push_back(v(r.worstHigh));
        // The RSS edge follows the same rule: a missing lower edge beside an existing upper one is
        // minus infinity, while a point without a response or an upper edge is NaN.
        d.rssLowDb.push_back(r.db && r.rssHigh && !r.rssLow ? -std::numeric_limits<double>::infinity() : v(r.rssLow));
        d.rssHighDb.push_back(v(r.rssHigh));
        // Without samples these arrays stay empty rather than being filled with NaN. The median
        // goes to the document but not to the plot.
        if (a.samples > 0) {
            d.mcP1Db.push_back(v(r.p1));
            d.mcP99Db.push_back(v(r.p99));
            d.mcMinDb.push_back(v(r.min));
            d.mcMaxDb.push_back(v(r.max));
        }
        d.linearBreaksDown.push_back(a.points[k].check.breaksDown);
    }
    d.mcSamples = a.samples;
    d.tolerances = described;
    d.distribution = distributionStatement(distributionOf(context.options), a.samples > 0);
    writePlot(plot::toleranceFigure(d), context);
}

}  // namespace

// The rules become one tolerance per element, the analysis runs once, and its rows feed both the
// plot and the document, so the two show the same numbers.
void runTolerance(CommandContext& context) {
    const CircuitModel& model = *context.input.circuit;
    const AnalyzeOptions& o = context.options;
    const ToleranceRules rules = readRules(o);
    std::vector<double> tolerances;
    try {
        tolerances = modelTolerances(model, rules);
    } catch (const ToleranceError& e) {
        // rfind from position 0 tests for a prefix. A message that starts with "--tol:" blames the
        // typed list and becomes a usage error. One starting with "--tol-file" does not match, as
        // its sixth character is a hyphen and not a colon, and is thrown on unchanged.
        if (std::string(e.what()).rfind("--tol:", 0) == 0) throw UsageError(e.what());
        throw;
    }
    ToleranceAnalysisOptions options;
    options.distribution = distributionOf(o);
    if (o.monteCarlo) {
        // The size is judged from samples and frequencies together, before any circuit is solved.
        const std::string refused = monteCarloSizeProblem("--monte-carlo", *o.monteCarlo, context.frequencies.size());
        if (!refused.empty()) throw UsageError(refused);
        MonteCarloOptions mc;
        mc.samples = *o.monteCarlo;
        mc.seed = o.seed.value_or(1);
        options.monteCarlo = mc;
    }
    const ToleranceAnalysis a = analyzeTolerances(model, context.frequencies, tolerances, options);
    const std::vector<Row> rows = rowsOf(a, context);
    if (o.plot) plotTolerance(rows, a, describeTolerances(rules), context);
    writeDocument(toleranceDocument(rows, a, tolerances, context), context);
}

}  // namespace koru::analyze
