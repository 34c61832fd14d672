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
#include "tools/analyze/csv_table.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

ToleranceDistribution distributionOf(const AnalyzeOptions& o) {
    return o.distribution && *o.distribution == "normal" ? ToleranceDistribution::normal
                                                         : ToleranceDistribution::uniform;
}

// The rules of --tol-file and then --tol (a list names later, so it holds
// over the file). A wrong list is a usage error, a wrong file an input one.
ToleranceRules readRules(const AnalyzeOptions& o) {
    if (!o.tolerances && !o.toleranceFile)
        throw UsageError("tolerance needs --tol LIST or --tol-file FILE (for example --tol 'R=1%,C=5%')");
    ToleranceRules rules;
    if (o.toleranceFile) {
        std::string why;
        const std::optional<std::string> text = readRegularFile(*o.toleranceFile, &why);
        if (!text) throw FatalError(*o.toleranceFile + ": " + why);
        rules = parseToleranceFile(*text, *o.toleranceFile);
    }
    if (o.tolerances) {
        try {
            const ToleranceRules list = parseToleranceList(*o.tolerances);
            rules.rules.insert(rules.rules.end(), list.rules.begin(), list.rules.end());
        } catch (const ToleranceError& e) {
            throw UsageError(e.what());
        }
    }
    return rules;
}

std::optional<double> relativeTimes(const std::optional<double>& value, const std::optional<RelativeSpread>& s,
                                    double RelativeSpread::*member) {
    if (!value || !s) return std::nullopt;
    return (*s).*member;
}

struct Row {
    double w;
    std::optional<double> db, worstLow, worstHigh, rssLow, rssHigh, p1, p50, p99, min, max;
    std::string note;
};

std::vector<Row> rowsOf(const ToleranceAnalysis& a, const CommandContext& context) {
    std::vector<Row> rows;
    for (const TolerancePoint& p : a.points) {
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

// The distribution is stated in the note of the first record (CSV has no
// other place for it).
void writeCsv(const std::vector<Row>& rows, const std::string& distribution, CommandContext& context) {
    CsvTable csv(context.out, {{"w", context.units.unit},
                               {"db", "dB"},
                               {"worst_low_db", "dB"},
                               {"worst_high_db", "dB"},
                               {"rss_low_db", "dB"},
                               {"rss_high_db", "dB"},
                               {"mc_p1_db", "dB"},
                               {"mc_p50_db", "dB"},
                               {"mc_p99_db", "dB"},
                               {"mc_min_db", "dB"},
                               {"mc_max_db", "dB"},
                               {"note", ""}});
    bool first = true;
    for (const Row& r : rows) {
        csv.number(r.w).number(r.db).number(r.worstLow).number(r.worstHigh).number(r.rssLow).number(r.rssHigh);
        std::string note = r.note;
        if (first) note = distribution + (note.empty() ? "" : "; " + note);
        first = false;
        csv.number(r.p1).number(r.p50).number(r.p99).number(r.min).number(r.max).text(note).endRow();
    }
}

void writeJson(const std::vector<Row>& rows, const ToleranceAnalysis& a, const std::vector<double>& tolerances,
               CommandContext& context) {
    const CircuitModel& model = *context.input.circuit;
    const AnalyzeOptions& o = context.options;
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    json.member("distribution", distributionStatement(distributionOf(o), a.samples > 0));
    json.key("tolerances").beginArray();
    for (size_t i = 0; i < tolerances.size(); ++i) {
        if (tolerances[i] == 0) continue;
        json.beginObject(true).member("element", model.function.elements[i].name);
        json.member("tolerance", tolerances[i]).endObject();
    }
    json.endArray();
    json.key("points").beginArray();
    for (const Row& r : rows) {
        json.beginObject(true).member("w", r.w).member("db", r.db);
        json.member("worst_low_db", r.worstLow).member("worst_high_db", r.worstHigh);
        json.member("rss_low_db", r.rssLow).member("rss_high_db", r.rssHigh);
        json.member("mc_p1_db", r.p1).member("mc_p50_db", r.p50).member("mc_p99_db", r.p99);
        json.member("mc_min_db", r.min).member("mc_max_db", r.max).endObject();
    }
    json.endArray();
    json.key("poles").beginArray();
    const FrequencyUnits& u = context.units;
    for (const PoleTolerance& p : a.poles) {
        json.beginObject(true).member("re", u.shown(p.root.re)).member("im", u.shown(p.root.im));
        json.member("q", p.q).member("wo", p.wo ? std::optional<double>(u.shown(*p.wo)) : std::nullopt);
        json.member("q_worst", relativeTimes(p.q, p.qSpread, &RelativeSpread::worst));
        json.member("q_rss", relativeTimes(p.q, p.qSpread, &RelativeSpread::rss));
        json.member("wo_worst", relativeTimes(p.wo, p.woSpread, &RelativeSpread::worst));
        json.member("wo_rss", relativeTimes(p.wo, p.woSpread, &RelativeSpread::rss));
        json.endObject();
    }
    json.endArray();
    json.key("monte_carlo");
    if (a.samples > 0) {
        json.beginObject(true).member("samples", a.samples);
        json.key("seed").integer(static_cast<long long>(o.seed.value_or(1)));
        json.member("distribution", distributionName(distributionOf(o))).endObject();
    } else {
        json.null();
    }
    std::vector<Note> notes;
    for (size_t k = 0; k < rows.size(); ++k)
        if (!rows[k].note.empty()) notes.push_back({a.points[k].band.w, rows[k].note});
    for (const PoleTolerance& p : a.poles)
        if (!p.note.empty()) notes.push_back({std::nullopt, "pole " + std::to_string(p.root.re) + ", " + std::to_string(p.root.im) + ": " + p.note});
    endJsonDocument(json, context, notes);
}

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
        d.rssLowDb.push_back(r.db && r.rssHigh && !r.rssLow ? -std::numeric_limits<double>::infinity() : v(r.rssLow));
        d.rssHighDb.push_back(v(r.rssHigh));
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

void runTolerance(CommandContext& context) {
    const CircuitModel& model = *context.input.circuit;
    const AnalyzeOptions& o = context.options;
    const ToleranceRules rules = readRules(o);
    std::vector<double> tolerances;
    try {
        tolerances = modelTolerances(model, rules);
    } catch (const ToleranceError& e) {
        if (std::string(e.what()).rfind("--tol:", 0) == 0) throw UsageError(e.what());
        throw;
    }
    ToleranceAnalysisOptions options;
    options.distribution = distributionOf(o);
    if (o.monteCarlo) {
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
    if (o.format == OutputFormat::json) {
        writeJson(rows, a, tolerances, context);
    } else {
        writeCsv(rows, distributionStatement(options.distribution, a.samples > 0), context);
    }
}

}  // namespace koru::analyze
