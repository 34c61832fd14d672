// The readable report of a design.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "analysis/tolerance_rules.h"
#include "tools/design/design_run.h"

namespace koru::design {

namespace {

// Divides rad/s to give Hz.
constexpr double kTwoPi = 2 * std::numbers::pi;

// The pattern must take exactly one double. Text beyond 63 characters would be cut by snprintf, so
// patterns have to stay short.
std::string format(const char* pattern, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, v);
    return buffer;
}

// 12.4k, 15n, 1.2345meg: four digits and the SPICE scale letter.
std::string engineering(double v) {
    // Zero would fall through every scale to the last row and print as "0f"; infinite and NaN
    // values have no scale either.
    if (v == 0 || !std::isfinite(v)) return format("%g", v);
    static const struct {
        double scale;
        const char* suffix;
    } kScales[] = {{1e12, "T"}, {1e9, "G"}, {1e6, "meg"}, {1e3, "k"}, {1, ""},
                   {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}, {1e-12, "p"}, {1e-15, "f"}};
    // The margin of 5e-5 moves a value up a scale when four digits would round it to 1000: 999.96
    // prints as "1k", not "1000". The last row takes whatever is smaller, so 2e-18 prints as
    // "0.002f".
    for (const auto& s : kScales)
        if (std::fabs(v) >= s.scale * (1 - 5e-5) || s.scale == 1e-15) return format("%.4g", v / s.scale) + s.suffix;
    return format("%g", v);
}

// 1.5kHz, 10MHz (M, not SPICE's meg, before a unit).
std::string hz(double f) {
    std::string text = engineering(f);
    if (text.size() > 3 && text.compare(text.size() - 3, 3, "meg") == 0) text.replace(text.size() - 3, 3, "M");
    return text + "Hz";
}

// The vector must not be empty, which designReport checks before each call. One frequency is a
// single edge, otherwise the first two are the ends of a band.
std::string edges(const std::vector<double>& f) {
    return f.size() == 1 ? hz(f[0]) : hz(f[0]) + " ... " + hz(f[1]);
}

// Longer text is never cut: a column may shift, but no name or number loses characters.
std::string pad(std::string s, size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

}  // namespace

// Builds the whole text in memory and writes nothing itself. The command is needed for the
// tolerance list, which the check's result is described with.
std::string designReport(const DesignResult& r, const DesignCommand& command) {
    const Approximation& a = r.approximation;
    const FilterRequirements& wanted = a.wanted;
    std::string out = "koru-design: " + r.title + "\n";
    out += "  " + a.edgeRule + "\n";
    out += "  mask:";
    if (!a.mask.passHz.empty()) out += " passband " + edges(a.mask.passHz) + " within " + format("%g", a.mask.rippleDb) + " dB";
    // The comma appears only when a passband was written before it.
    if (!a.mask.stopHz.empty()) out += std::string(a.mask.passHz.empty() ? "" : ",") + " stopband " + edges(a.mask.stopHz) +
                                       " at least " + format("%g", a.mask.attenuationDb) + " dB down";
    out += "\n\nFunction H(s) (s in rad/s): gain " + format("%.10g", a.function.gain) + "\n";
    // The root with the positive imaginary part stands for its conjugate pair and a real root for
    // itself. For -3 +-j 4 the magnitude is 5, so f is 5 / 2 pi = 0.7958 Hz and Q is 5 / 6 =
    // 0.8333.
    for (const Complex& p : a.function.poles)
        if (p.imag() >= 0)
            out += "  pole " + pad(format("%.10g", p.real()) + (p.imag() > 0 ? format(" +-j %.10g", p.imag()) : ""), 40) +
                   "f " + hz(std::abs(p) / kTwoPi) +
                   (p.imag() > 0 ? ", Q " + format("%.4g", std::abs(p) / (-2 * p.real())) : "") + "\n";
    // Zeros get no Q: those on the imaginary axis have a real part of 0, which the formula would
    // divide by.
    for (const Complex& z : a.function.zeros)
        if (z.imag() >= 0)
            out += "  zero " + pad(format("%.10g", z.real()) + (z.imag() > 0 ? format(" +-j %.10g", z.imag()) : ""), 40) +
                   "f " + hz(std::abs(z) / kTwoPi) + "\n";
    out += "\nSections in cascade order (" + std::string(kCascadeRules) + "):\n";
    for (size_t i = 0; i < r.sections.size(); ++i) {
        const Section& s = r.sections[i];
        // A first-order section gets ten blanks, the width of "Q " and its eight-character field,
        // so the columns after it stay in line.
        out += "  " + pad(std::to_string(i + 1), 3) + pad(sectionKindName(s), 16) + "fo " + pad(hz(s.wo / kTwoPi), 12) +
               (s.firstOrder() ? pad("", 10) : "Q " + pad(format("%.4g", s.q), 8)) +
               (s.kind == SectionKind::notch ? "zero " + pad(hz(s.wz / kTwoPi), 12) : "") + "gain " +
               format("%.6g", s.gain) + "\n";
    }
    if (r.realization) {
        const Realization& z = *r.realization;
        out += "\nRealization: " + std::string(topologyInfo(z.topology).name) + ", amplifiers " +
               (z.amplifier.ideal ? std::string("ideal (OPAMP_IDEAL)")
                                  : "OPAMP_1P A0 " + engineering(z.amplifier.a0) + ", GBW " + hz(z.amplifier.gbwHz)) +
               (z.sign < 0 ? "; the circuit inverts (H of the circuit = -H)" : "") + "\n";
        out += "  " + z.note + "\n";
        if (!r.functionRefusal.empty())
            out += "  N/D of the circuit: not found by the importer (" + r.functionRefusal +
                   "); the check below solved the circuit's matrix, --dir cannot write DATAFILE.DAT\n";
        out += "  " + pad("part", 8) + pad("nodes", 16) + pad("ideal", 12) + pad("chosen", 12) + "series\n";
        for (const Part& p : z.parts)
            out += "  " + pad(p.name, 8) + pad(p.a + " " + p.b, 16) + pad(engineering(p.ideal), 12) +
                   pad(engineering(p.value), 12) + p.series + "\n";
        // Amplifiers share the part table; their three nodes stand in the order plus, minus,
        // output.
        for (const Amplifier& x : z.amplifiers)
            out += "  " + pad(x.name, 8) + pad(x.plus + " " + x.minus + " " + x.out, 16) + "amplifier\n";
        out += "  sections as built (largest |dB| from the ideal section over fo/5 ... 5 fo):";
        for (const RealizedSection& s : z.sections) out += " " + format("%.3g", s.deviationDb);
        out += "\n";
    }
    const DesignCheck& c = r.check;
    // The heading says what was measured, since without a realization the figures below belong to
    // the ideal function.
    out += std::string("\nCheck (") + (r.realization ? "KORU's analysis of the circuit with the chosen values" : "the ideal function") + "):\n";
    // A line is printed only for a band that the mask has, with the limit beside the measured
    // figure.
    if (c.nominal.hasPass)
        out += "  passband deviation    " + format("%.4g", c.nominal.passbandDeviationDb) + " dB (the mask allows " +
               format("%g", a.mask.rippleDb) + ")\n";
    if (c.nominal.hasStop)
        out += "  stopband attenuation  " + format("%.4g", c.nominal.stopbandAttenuationDb) + " dB (the mask asks " +
               format("%g", a.mask.attenuationDb) + ")\n";
    out += std::string("  meets the mask: ") + (c.nominal.meets ? "yes" : "no") + "\n";
    if (!c.sensitivities.empty()) {
        out += "  sensitivities (largest |S| of |H| over the passband):";
        // Six entries to a line: a new line starts at i = 0, 6, 12 and so on.
        for (size_t i = 0; i < c.sensitivities.size(); ++i)
            out += (i % 6 == 0 ? "\n    " : "  ") + pad(c.sensitivities[i].name, 6) + format("%.3g", c.sensitivities[i].peak);
        out += "\n";
    }
    // The list is parsed again from the option's text only to describe it; the margin comes from
    // the check. A negative margin means that the worst case misses the mask.
    if (c.hasTolerances)
        out += "  tolerances " + describeTolerances(parseToleranceList(command.options.tolerances)) +
               ": worst-case margin to the mask " + format("%.4g", c.worstCaseMarginDb) + " dB" +
               (c.worstCaseMarginDb < 0 ? " (missed)" : "") + "\n";
    // The fraction and its interval are held as 0 ... 1 and printed in percent, so 0.954 appears
    // as 95.4.
    if (c.yield)
        out += "  yield " + std::to_string(c.yield->passed) + " of " + std::to_string(c.yield->samples) + " (" +
               format("%.1f", 100 * c.yield->fraction) + " %), 95 % interval " + format("%.1f", 100 * c.yield->low) +
               " ... " + format("%.1f", 100 * c.yield->high) + " %, seed " + std::to_string(c.yield->seed) + "\n";
    if (!r.ranking.empty()) {
        // The first entry decides the heading. The entries are printed in the order they come in;
        // nothing is sorted here.
        out += "\nRanking (" + std::string(r.ranking.front().yield ? "by yield" : "by the worst-case margin") + "):\n";
        for (const RankingEntry& e : r.ranking) {
            out += "  " + pad(std::string(topologyInfo(e.topology).name), 12);
            // A refused topology has no figures to show, so its reason takes their place.
            if (!e.refusal.empty()) out += "not applicable: " + e.refusal + "\n";
            else out += "worst case " + format("%.4g", e.worstCaseDb) + " dB" +
                        (e.yield ? ", yield " + format("%.1f", 100 * *e.yield) + " %" : "") + "\n";
        }
    }
    (void)wanted;
    return out;
}

}  // namespace koru::design
