/*
 * Carries a filter from its requirements to a checked result. The requirements become an
 * approximation, which is split into sections and then either returned as a bare function or
 * realized as a circuit. A circuit is written as a netlist, imported again and checked, so the
 * verdict applies to the text that is delivered. When the best topology is asked for, each
 * applicable one takes this path against the same approximation, and the winner is moved into the
 * result next to a ranking of them all.
 */
#include "design/filter_design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "design/lc_ladder.h"
#include "design/opamp_library.h"
#include "platform/command_line.h"
#include "rational/function_input.h"
#include "tools/import/netlist.h"

namespace koru::design {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The default title; a band without edges is left out, and the edges of one band are joined by
// commas.
std::string describe(const DesignOptions& o, const Approximation& a) {
    std::string text = std::string(familyInfo(o.wanted.family).name) + " " + std::string(typeName(o.wanted.type)) +
                       ", order " + std::to_string(a.order);
    auto edges = [](const std::vector<double>& f) {
        std::string s;
        for (double v : f) s += (s.empty() ? "" : ",") + shortestNumber(v);
        return s;
    };
    if (!o.wanted.passHz.empty()) text += ", pass " + edges(o.wanted.passHz) + " Hz";
    if (!o.wanted.stopHz.empty()) text += ", stop " + edges(o.wanted.stopHz) + " Hz";
    return text;
}

// The realization imported as koru-import imports design.cir (with
// opamp.lib, which the netlist includes, read from the built-in text).
ImportedCircuit importRealization(const std::string& netlist, double normalizeHz, bool withFunction) {
    std::string text = netlist;
    const std::string include = ".include opamp.lib\n";
    // Only this exact line, newline included, is replaced, and only where it first occurs; a
    // netlist without it is parsed unchanged.
    if (const size_t at = text.find(include); at != std::string::npos)
        text.replace(at, include.size(), std::string(kOpampLibrary) + "\n");
    const Netlist parsed = parseNetlist(text, "design.cir");
    ImportOptions options;
    // The response is taken at the node named out, so a realization has to give its output that
    // name.
    options.outputPlus = "out";
    options.normalizeHz = normalizeHz;
    options.sourceFile = "design.cir";
    options.withFunction = withFunction;
    return importNetlist(parsed, options);
}

// First-order sections pass whatever their kind, and so does an empty list. bandpassToo is what
// separates the mfb test from the sallen-key one.
bool allPoleSections(const std::vector<Section>& sections, bool bandpassToo) {
    return std::all_of(sections.begin(), sections.end(), [&](const Section& s) {
        return s.firstOrder() || s.kind == SectionKind::lowpass || s.kind == SectionKind::highpass ||
               (bandpassToo && s.kind == SectionKind::bandpass);
    });
}

// Everything one topology yields, kept together so that the search can hold the best candidate and
// move it out whole. A functionRefusal that is not empty means the circuit was imported and
// checked, but without its N/D.
struct Realized {
    Realization realization;
    ImportedCircuit circuit;
    std::string functionRefusal;
    DesignCheck check;
};

// Reads the approximation, sections, title, frequency range and normalizeHz from r, so these must
// be set before the call. r itself stays untouched, and a candidate that throws leaves nothing
// behind in it.
Realized realizeAndCheck(const DesignOptions& o, const DesignResult& r, Topology t, const CheckOptions& check) {
    Realized out;
    out.realization = t == Topology::lcLadder ? realizeLadder(r.approximation, o.parts)
                                              : realizeCascade(r.sections, t, o.parts, o.amplifier);
    // The netlist is stored in the realization and the same string is imported below, so the check
    // sees the part values as they are written out.
    out.realization.netlist = realizationNetlist(out.realization, r.title, r.fromHz, r.toHz);
    try {
        out.circuit = importRealization(out.realization.netlist, r.normalizeHz, true);
    } catch (const NetlistError& e) {
        // The check solves the circuit's matrix and needs no N/D: a circuit
        // whose N/D the importer cannot find (many one-pole amplifiers, whose
        // poles lie far above the band) is still checked. A circuit the
        // importer refuses as such is refused here as well.
        out.circuit = importRealization(out.realization.netlist, r.normalizeHz, false);
        out.functionRefusal = e.what();
    }
    CheckOptions scaled = check;
    // sign carries the gain's size as well as its polarity. An inverting circuit has the same |H|,
    // so only the magnitude sets the 0 dB level. It differs between topologies, hence the copy of
    // the options.
    scaled.referenceGain = std::fabs(out.realization.sign);
    out.check = checkCircuit(makeCircuitModel(out.circuit.function, out.circuit.system, out.circuit.values),
                             r.normalizeHz, r.approximation, scaled);
    return out;
}

// Why a topology cannot realize this family (empty when it can).
std::string refusalOf(Topology t, Family family, const std::vector<Section>& sections) {
    const bool allPole = familyInfo(family).allPole;
    // If the family is all-pole, the test can only have failed on a section, so the message names
    // the section kind; otherwise it names the family.
    if (t == Topology::sallenKey && (!allPole || !allPoleSections(sections, false)))
        return "sallen-key (unity gain) realizes lowpass and highpass sections of the all-pole families "
               "(butterworth, chebyshev, bessel), not " +
               std::string(allPole ? "bandpass or notch sections" : familyInfo(family).name) +
               ": take tow-thomas or khn" + (allPole ? std::string(", or mfb for a bandpass") : std::string());
    if (t == Topology::mfb && (!allPole || !allPoleSections(sections, true)))
        return "mfb realizes lowpass, highpass and bandpass sections of the all-pole families, not " +
               std::string(allPole ? "notch sections" : familyInfo(family).name) + ": take tow-thomas or khn";
    // The other topologies pass here, but realizing them can still end in a DesignError, which
    // designFilter handles.
    return "";
}

}  // namespace

// A first choice by family and type alone; refusalOf still looks at the actual sections. The order
// matters, since designFilter keeps the earlier of two equal candidates. A chebyshev bandpass
// gives mfb, tow-thomas, khn and the ladder.
std::vector<Topology> applicableTopologies(Family family, FilterType type) {
    std::vector<Topology> out;
    if (familyInfo(family).allPole && (type == FilterType::lowpass || type == FilterType::highpass))
        out.push_back(Topology::sallenKey);
    if (familyInfo(family).allPole && type != FilterType::bandstop) out.push_back(Topology::mfb);
    out.push_back(Topology::towThomas);
    out.push_back(Topology::khn);
    out.push_back(Topology::lcLadder);
    return out;
}

DesignResult designFilter(const DesignOptions& o) {
    DesignResult r;
    // An LC ladder alone realizes even elliptic and inverse Chebyshev
    // functions in their modified form; that is then the function.
    FilterRequirements wanted = o.wanted;
    // With best set, all candidates share one approximation, so the form that only a ladder needs
    // is not requested.
    wanted.ladderForm = !o.best && o.topology == Topology::lcLadder;
    r.approximation = approximate(wanted);
    const Approximation& a = r.approximation;
    r.title = o.title.empty() ? describe(o, a) : o.title;
    // The frequency the files are normalized to: the edge, or the centre of
    // the band of edges.
    const std::vector<double>& edge = !o.wanted.passHz.empty() ? o.wanted.passHz : o.wanted.stopHz;
    // The data file holds it in single precision: a value it holds exactly,
    // so that the files and the check mean the same frequencies.
    r.normalizeHz = static_cast<float>(edge.size() > 1 ? std::sqrt(edge[0] * edge[1]) : edge[0]);
    double lo = 1e300, hi = 0;
    for (const std::vector<double>* list : {&o.wanted.passHz, &o.wanted.stopHz})
        for (double f : *list) {
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        }
    // The range covers a decade beyond the outermost edges of both bands: edges from 300 to 3400
    // Hz give 30 Hz to 34 kHz.
    r.fromHz = lo / 10;
    r.toHz = hi * 10;
    r.sections = cascadeSections(a.function);

    // Every topology is checked with the same seed, sample count and range, so their yields and
    // margins can be compared; only referenceGain is set per candidate.
    CheckOptions check;
    check.tolerances = o.tolerances;
    check.monteCarlo = o.monteCarlo;
    check.seed = o.seed;
    check.threads = o.threads;
    check.fromHz = r.fromHz;
    check.toHz = r.toHz;

    if (!o.best && o.topology == Topology::none) {
        std::vector<Root> zeros, poles;
        for (const Complex& z : a.function.zeros) zeros.push_back({z.real(), z.imag()});
        for (const Complex& p : a.function.poles) poles.push_back({p.real(), p.imag()});
        r.function = typedNetworkFunction(functionFromRoots(zeros, poles, a.function.gain), r.title, r.normalizeHz);
        // The roots as the approximation has them (the root finder of the
        // typed function cannot know them better), normalized.
        const double wo = kTwoPi * r.normalizeHz;
        r.function.zeros.clear();
        r.function.poles.clear();
        for (const Root& z : zeros) r.function.zeros.push_back({z.re / wo, z.im / wo});
        for (const Root& p : poles) r.function.poles.push_back({p.re / wo, p.im / wo});
        if (!o.tolerances.empty() || o.monteCarlo > 0)
            throw UsageError("--tol and --monte-carlo need a circuit: give --realize");
        r.check = checkFunction(a, check);
        return r;
    }
    // A single requested topology runs through the same loop; the difference is that its refusal
    // is thrown, while with best set it is recorded in the ranking and the search goes on.
    std::vector<Topology> tried = o.best ? applicableTopologies(o.wanted.family, o.wanted.type)
                                         : std::vector<Topology>{o.topology};
    std::optional<Realized> chosen;
    for (Topology t : tried) {
        RankingEntry entry;
        entry.topology = t;
        entry.refusal = refusalOf(t, o.wanted.family, r.sections);
        if (entry.refusal.empty()) {
            try {
                Realized candidate = realizeAndCheck(o, r, t, check);
                entry.worstCaseDb = candidate.check.worstCaseMarginDb;
                if (candidate.check.yield) entry.yield = candidate.check.yield->fraction;
                // Yield decides first and the worst-case margin breaks its ties: a yield of 0.95
                // at -0.1 dB beats 0.90 at 0.3 dB. If either side has no yield, the margin alone
                // decides. The comparison is strict, so an equal candidate does not replace an
                // earlier one.
                const bool better = !chosen ||
                                    (entry.yield && chosen->check.yield
                                         ? std::make_pair(*entry.yield, entry.worstCaseDb) >
                                               std::make_pair(chosen->check.yield->fraction,
                                                              chosen->check.worstCaseMarginDb)
                                         : entry.worstCaseDb > chosen->check.worstCaseMarginDb);
                // The entry took its figures from the candidate above, before this move empties
                // it.
                if (better) chosen = std::move(candidate);
            } catch (const DesignError& e) {
                if (!o.best) throw;
                entry.refusal = e.what();
            }
        } else if (!o.best) {
            throw DesignError(entry.refusal);
        }
        r.ranking.push_back(entry);
    }
    // Reached only with best set and every topology refused; past this line chosen holds a value.
    if (!chosen) throw DesignError("no topology realizes this design");
    // Refused topologies go last, the others follow the criteria of the choice above, and the
    // stable sort keeps ties in the order tried.
    std::stable_sort(r.ranking.begin(), r.ranking.end(), [](const RankingEntry& x, const RankingEntry& y) {
        if (x.refusal.empty() != y.refusal.empty()) return x.refusal.empty();
        if (x.yield && y.yield && *x.yield != *y.yield) return *x.yield > *y.yield;
        return x.worstCaseDb > y.worstCaseDb;
    });
    if (!o.best) r.ranking.clear();
    r.realization = std::move(chosen->realization);
    r.circuit = std::move(chosen->circuit);
    r.functionRefusal = std::move(chosen->functionRefusal);
    r.check = std::move(chosen->check);
    return r;
}

}  // namespace koru::design
