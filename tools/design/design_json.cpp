// The report as JSON (field names in the help and the man page).
#include <numbers>

#include "tools/analyze/json_writer.h"
#include "tools/design/design_run.h"

namespace koru::design {

// Every key is written in a fixed order, and a part of the result that does not exist becomes null
// instead of being dropped, so a reader can count on the keys. The command is not used: its
// parameter is there to match designReport.
std::string designJson(const DesignResult& r, const DesignCommand&) {
    const Approximation& a = r.approximation;
    std::string text;
    analyze::JsonWriter j(text);
    j.beginObject();
    j.member("family", familyInfo(a.wanted.family).name);
    j.member("type", typeName(a.wanted.type));
    j.member("order", a.order);
    // An empty vector gives an empty array, so a mask without a stopband still has its "stop_hz"
    // key.
    auto list = [&](const char* name, const std::vector<double>& v) {
        j.key(name).beginArray(true);
        for (double x : v) j.value(x);
        j.endArray();
    };
    list("pass_hz", a.mask.passHz);
    list("stop_hz", a.mask.stopHz);
    j.member("ripple_db", a.mask.rippleDb);
    j.member("attenuation_db", a.mask.attenuationDb);
    j.member("gain", a.function.gain);
    // Both members of a conjugate pair are written here, while the text report prints a pair once.
    auto roots = [&](const char* name, const std::vector<Complex>& v) {
        j.key(name).beginArray();
        for (const Complex& z : v) j.beginObject(true).member("re", z.real()).member("im", z.imag()).endObject();
        j.endArray();
    };
    roots("zeros", a.function.zeros);
    roots("poles", a.function.poles);
    j.key("sections").beginArray();
    // Sections hold angular frequencies in rad/s and the report gives Hz: wo = 6283.19 is written
    // as 1000.
    constexpr double kTwoPi = 2 * std::numbers::pi;
    for (const Section& s : r.sections) {
        j.beginObject(true).member("kind", sectionKindName(s)).member("wo_hz", s.wo / kTwoPi);
        j.key("q");
        // A first-order section has no Q, so the key holds null and not a number that could be
        // mistaken for one.
        if (s.firstOrder()) j.null(); else j.value(s.q);
        j.key("zero_hz");
        // Only a notch has a finite zero frequency of its own to report.
        if (s.kind == SectionKind::notch) j.value(s.wz / kTwoPi); else j.null();
        j.member("gain", s.gain).endObject();
    }
    j.endArray();
    j.key("realization");
    if (r.realization) {
        const Realization& z = *r.realization;
        j.beginObject().member("topology", topologyInfo(z.topology).name).member("netlist", z.netlist);
        j.member("sign", z.sign);
        // The importer's message when it found no N/D for the circuit (the
        // check solved its matrix), else null.
        j.key("function_refusal");
        if (r.functionRefusal.empty()) j.null(); else j.value(r.functionRefusal);
        j.key("components").beginArray();
        for (const Part& p : z.parts)
            j.beginObject(true).member("name", p.name).member("ideal", p.ideal).member("value", p.value)
                .member("series", p.series).endObject();
        j.endArray().endObject();
    } else {
        j.null();
    }
    const DesignCheck& c = r.check;
    j.key("check").beginObject();
    j.key("passband_deviation_db");
    // The deviation has a meaning only when the mask has a passband; the stopband figure below
    // follows the same rule.
    if (c.nominal.hasPass) j.value(c.nominal.passbandDeviationDb); else j.null();
    j.key("stopband_attenuation_db");
    if (c.nominal.hasStop) j.value(c.nominal.stopbandAttenuationDb); else j.null();
    j.member("meets", c.nominal.meets);
    j.member("worst_case_db", c.worstCaseMarginDb);
    j.key("sensitivities").beginArray();
    for (const PartSensitivity& s : c.sensitivities) j.beginObject(true).member("name", s.name).member("peak", s.peak).endObject();
    j.endArray();
    j.endObject();
    j.key("yield");
    if (c.yield) {
        j.beginObject(true).member("samples", c.yield->samples).member("passed", c.yield->passed)
            .member("fraction", c.yield->fraction).member("low", c.yield->low).member("high", c.yield->high)
            .key("seed").integer(static_cast<long long>(c.yield->seed)).endObject();
    } else {
        j.null();
    }
    j.key("ranking").beginArray();
    for (const RankingEntry& e : r.ranking) {
        // Topologies that were refused are left out of the array, whereas designReport lists them
        // with the reason.
        if (!e.refusal.empty()) continue;
        j.beginObject(true).member("topology", topologyInfo(e.topology).name).member("worst_case_db", e.worstCaseDb);
        j.key("yield");
        // The yield is null for an entry ranked without a Monte Carlo run.
        if (e.yield) j.value(*e.yield); else j.null();
        j.endObject();
    }
    j.endArray();
    j.endObject();
    // The writer is finished before the text it was given is returned.
    j.finish();
    return text;
}

}  // namespace koru::design
