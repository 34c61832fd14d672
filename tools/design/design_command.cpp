/*
 * Turns the argument list of koru-design into one DesignCommand, or throws a UsageError that names
 * the option and what it accepts. The generic parser first splits the arguments using the option
 * table; each value then passes through a small helper that checks its form and range before it is
 * stored. Rules that join two options are checked after the loop, since options may come in any
 * order. No design is computed and no file is touched here. The synopsis and the help text are
 * written by hand beside the parser and have to be kept in step with it.
 */
#include <charconv>
#include <cmath>

#include "common/number_scan.h"
#include "platform/command_line.h"
#include "plot/plot_file.h"
#include "tools/design/design_run.h"

namespace koru::design {

// The adjacent literals join into one string. Only the main options are spelled out; the rest are
// covered by "[options]".
const char* const kDesignSynopsis =
    "koru-design lowpass|highpass|bandpass|bandstop [--family F] [--order N] [--pass HZ[,HZ]] [--stop HZ[,HZ]] "
    "[--ripple DB] [--attenuation DB] [--realize none|sallen-key|mfb|tow-thomas|khn|lc-ladder|best] [options]";

namespace {

// The names the generic parser accepts, each with a value. A new option needs an entry here and a
// branch in parseDesignCommand: the chain there has no final else, so a listed name without a
// branch would be accepted and ignored. Help and version come back as flags of the parsed line and
// are not listed.
constexpr KnownOption kOptions[] = {
    {"family", true},     {"order", true},      {"pass", true},        {"stop", true},     {"ripple", true},
    {"attenuation", true}, {"realize", true},   {"resistors", true},   {"capacitors", true}, {"impedance", true},
    {"amplifier", true},  {"tol", true},        {"monte-carlo", true}, {"seed", true},     {"format", true},
    {"dir", true},        {"plot", true},       {"title", true},       {"load-ratio", true},
};

// The shared gate for frequencies, decibels, ohms and ratios: text that does not parse, zero,
// negative values, NaN and infinity are all refused. Writing the test as !(v > 0) is what catches
// NaN, for which v <= 0 would be false.
double positiveValue(const std::string& option, const std::string& text) {
    const std::optional<double> v = parseSpiceValue(text);
    if (!v || !(*v > 0) || !std::isfinite(*v))
        throw UsageError(option + " needs a positive number (SPICE suffixes: 1k, 2.2meg), not \"" + text + "\"");
    return *v;
}

// Splits at commas and returns one or two positive values in the order typed: "1k,2k" gives 1000
// and 2000.
std::vector<double> edgeList(const std::string& option, const std::string& text) {
    std::vector<double> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // With no further comma, comma is npos and the length comma - start is very large; substr
        // cuts it at the end of the text, so the last item needs no case of its own.
        out.push_back(positiveValue(option, text.substr(start, comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The count is checked after the loop, so in a list such as "1k,x,3k" the bad item is reported
    // before the excess.
    if (out.size() > 2) throw UsageError(option + " is HZ or LO,HI");
    return out;
}

// Accepts plain decimal digits with an optional minus sign, lo and hi included. from_chars stops
// at the first character it cannot use, so the end pointer must be compared: "5k" and "1e3" would
// otherwise pass as 5 and 1. It takes no leading space or plus sign, and a number too large for
// long long comes back as an error.
long long wholeNumber(const std::string& option, const std::string& text, long long lo, long long hi) {
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || v < lo || v > hi)
        throw UsageError(option + " needs a whole number " + std::to_string(lo) + " ... " + std::to_string(hi) +
                         ", not \"" + text + "\"");
    return v;
}

ESeries seriesOption(const std::string& option, const std::string& text) {
    const std::optional<ESeries> s = eSeriesNamed(text);
    if (!s) throw UsageError(option + " is one of " + std::string(kSeriesNames) + ", not \"" + text + "\"");
    return *s;
}

// 'A0=1E5,GBW=10MEG' or ideal.
AmplifierModel amplifierOption(const std::string& text) {
    AmplifierModel m;
    // A default AmplifierModel is returned as it is, so its defaults have to describe the ideal
    // amplifier.
    if (text == "ideal") return m;
    m.ideal = false;
    // These record which of the two parameters were typed, since the model's fields alone do not
    // tell a given value from a default.
    bool a0 = false, gbw = false;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma - start);
        // An item without "=" becomes a name with an empty value: "A0" alone passes the name test
        // and leaves positiveValue to judge the empty text.
        const size_t eq = item.find('=');
        const std::string name = eq == std::string::npos ? item : item.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
        if (name == "A0" || name == "a0") {
            // For 'A0=1E5,GBW=10MEG' the first pass stores 100000 here and the second stores
            // 10000000 in gbwHz. The order of the two is free, and a repeated name overwrites the
            // earlier value.
            m.a0 = positiveValue("--amplifier A0", value);
            a0 = true;
        } else if (name == "GBW" || name == "gbw") {
            m.gbwHz = positiveValue("--amplifier GBW", value);
            gbw = true;
        } else {
            throw UsageError("--amplifier is ideal or 'A0=1E5,GBW=10MEG' (the one-pole OPAMP_1P), not \"" + text + "\"");
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // One parameter alone does not describe the one-pole model, so 'A0=1E5' by itself is refused.
    if (!a0 || !gbw) throw UsageError("--amplifier 'A0=...,GBW=...' needs both A0 and GBW");
    return m;
}

}  // namespace

DesignCommand parseDesignCommand(const std::vector<std::string>& arguments) {
    DesignCommand c;
    const CommandLine line = parseCommandLine(arguments, kOptions);
    c.help = line.help;
    c.version = line.version;
    // Help and version return before the filter type is demanded, so "--help" alone works. The
    // options are still at their defaults then, and the caller must look at these flags first.
    if (c.help || c.version) return c;
    DesignOptions& o = c.options;
    // The options are applied in the order of the parsed line, so a repeated one overwrites what
    // it set before.
    for (const ParsedOption& p : line.options) {
        const std::string option = "--" + p.name;
        const std::string& v = p.value;
        if (p.name == "family") {
            const auto f = familyNamed(v);
            if (!f)
                throw UsageError("--family is butterworth, chebyshev, inverse-chebyshev, elliptic or bessel, not \"" +
                                 v + "\"");
            o.wanted.family = *f;
        } else if (p.name == "order") {
            o.wanted.order = static_cast<int>(wholeNumber(option, v, 1, kMaxOrder));
        } else if (p.name == "pass") {
            o.wanted.passHz = edgeList(option, v);
        } else if (p.name == "stop") {
            o.wanted.stopHz = edgeList(option, v);
        } else if (p.name == "ripple") {
            o.wanted.rippleDb = positiveValue(option, v);
        } else if (p.name == "attenuation") {
            o.wanted.attenuationDb = positiveValue(option, v);
        } else if (p.name == "realize") {
            // "best" is a flag and not a single topology, so it is handled before the table is
            // searched. It is assigned for every --realize, which lets a later topology name
            // cancel an earlier "best"; the reverse leaves o.topology as it was.
            o.best = v == "best";
            bool known = o.best;
            for (const TopologyInfo& t : kTopologies)
                if (t.name == v) {
                    o.topology = t.topology;
                    known = true;
                }
            if (!known)
                throw UsageError("--realize is none, sallen-key, mfb, tow-thomas, khn, lc-ladder or best, not \"" + v +
                                 "\"");
        } else if (p.name == "resistors") {
            o.parts.resistors = seriesOption(option, v);
        } else if (p.name == "capacitors") {
            o.parts.capacitors = seriesOption(option, v);
        } else if (p.name == "impedance") {
            o.parts.impedance = positiveValue(option, v);
            // positiveValue has already refused zero and infinity; this adds the practical range,
            // both ends included. "1meg" passes, while "0.5" is positive but refused.
            if (o.parts.impedance < 1 || o.parts.impedance > 1e8)
                throw UsageError("--impedance is 1 ohm ... 100 Mohm, not \"" + v + "\"");
        } else if (p.name == "load-ratio") {
            o.parts.loadRatio = positiveValue(option, v);
            if (o.parts.loadRatio < 1e-3 || o.parts.loadRatio > 1e3)
                throw UsageError("--load-ratio is 0.001 ... 1000, not \"" + v + "\"");
        } else if (p.name == "amplifier") {
            o.amplifier = amplifierOption(v);
        } else if (p.name == "tol") {
            // The list is stored as typed; its syntax is not examined in this parser.
            o.tolerances = v;
        } else if (p.name == "monte-carlo") {
            // The lower limit of 1 leaves 0 free to mean that no draw was asked for, which the
            // checks after the loop rely on. The upper limit fits an int, so the cast loses
            // nothing.
            o.monteCarlo = static_cast<int>(wholeNumber(option, v, 1, 1000000));
        } else if (p.name == "seed") {
            // The upper limit is the largest long long, the type wholeNumber reads into, so the
            // cast to unsigned keeps every accepted value.
            o.seed = static_cast<uint64_t>(wholeNumber(option, v, 0, 9223372036854775807LL));
        } else if (p.name == "format") {
            if (v == "text") c.format = ReportFormat::text;
            else if (v == "json") c.format = ReportFormat::json;
            else throw UsageError("--format is text or json, not \"" + v + "\"");
        } else if (p.name == "dir") {
            if (v.empty()) throw UsageError("--dir needs a folder");
            c.dir = v;
        } else if (p.name == "plot") {
            // The ending selects the plot format, so an unknown one is refused here, before any
            // design work is done.
            if (!plot::plotFormatOf(v)) throw UsageError("--plot needs a file ending in .svg, .png or .pdf, not \"" + v + "\"");
            c.plot = v;
        } else if (p.name == "title") {
            for (char ch : v)
                if (ch == '"' || static_cast<unsigned char>(ch) < 0x20)
                    throw UsageError("--title cannot hold a double quote or a control character");
            o.title = v;
        }
    }
    if (line.operands.empty()) throw UsageError("no filter type: lowpass, highpass, bandpass or bandstop");
    if (line.operands.size() > 1) throw UsageError("one filter type only, not \"" + line.operands[1] + "\"");
    const auto type = typeNamed(line.operands[0]);
    if (!type) throw UsageError("the filter type is lowpass, highpass, bandpass or bandstop, not \"" + line.operands[0] + "\"");
    o.wanted.type = *type;
    // The seed is compared with 1, the default, so what is refused without a draw is a seed that
    // differs from it.
    if (o.seed != 1 && o.monteCarlo == 0) throw UsageError("--seed belongs to --monte-carlo N");
    // A draw varies the parts within their tolerances, so without any there is nothing to vary.
    if (o.monteCarlo > 0 && o.tolerances.empty()) throw UsageError("--monte-carlo needs --tol (the parts' tolerances)");
    return c;
}

// The raw string prints its line breaks and spaces exactly as typed. The limits and defaults in
// it, such as order 1 ... 20 and load ratio 0.001 ... 1000, are plain text and must be changed
// together with the checks above.
std::string designHelpText() {
    return R"TXT(koru-design: filter requirements to a circuit of standard parts, with its check.

usage: koru-design TYPE [options]
  TYPE                   lowpass, highpass, bandpass or bandstop

The function:
  --family F             butterworth (default), chebyshev, inverse-chebyshev,
                         elliptic, bessel
  --order N              the order (1 ... 20; a band's function has 2N poles)
                         with its edge: --pass (butterworth and bessel at
                         -3 dB, chebyshev and elliptic at the end of the
                         ripple), or --stop for inverse-chebyshev (the start
                         of the stopband)
  --pass HZ | LO,HI      the passband edge(s)
  --stop HZ | LO,HI      the stopband edge(s); with --pass and no --order, the
                         smallest order that meets the mask is found
  --ripple DB            the passband ripple (default 1)
  --attenuation DB       the stopband attenuation (default 40)
Frequencies in hertz, SPICE suffixes allowed (1k, 2.5k, 1meg; 1m is milli).

The circuit:
  --realize R            none (default: the function alone), sallen-key
                         (unity gain) or mfb (all-pole families), tow-thomas
                         or khn (every family; notch sections with a summer),
                         lc-ladder (doubly terminated: every family;
                         elliptic and inverse-chebyshev of even order in
                         the modified form a ladder realizes: highest zero
                         at infinity, elliptic's lowest reflection zero at
                         DC), best (every one that applies, ranked)
  --resistors S          exact, E6, E12, E24, E48, E96 (default), E192
  --capacitors S         the same (default E12)
  --impedance OHMS       the resistor level of the sections, the source of a
                         ladder (default 10k)
  --load-ratio R         a ladder's load / source (0.001 ... 1000; default 1,
                         chebyshev of even order its own coth^2(b/4)):
                         every family of odd order any ratio; of even
                         order chebyshev at least its own or at most the
                         inverse, butterworth and bessel any, elliptic and
                         inverse-chebyshev 1 only
  --amplifier A          ideal (OPAMP_IDEAL, default) or 'A0=1E5,GBW=10MEG'
                         (OPAMP_1P of opamp.lib)

The check (by KORU's analyses of the circuit with its chosen values):
  --tol LIST             tolerances by kind or part: 'R=1%,C=5%,R1A=0.1%':
                         the worst-case band against the mask
  --monte-carlo N        N circuits drawn within the tolerances: the yield,
                         with its 95 % interval
  --seed S               the seed of the draw (default 1)

Output:
  --format text|json     the report on standard output (default text)
  --dir DIR              write DIR/design.cir (ngspice runs it; opamp.lib
                         beside it), DATAFILE.DAT and MATRIX.DAT of the
                         circuit (without --realize: DATAFILE.DAT of the
                         function), frequencies normalized to the edge;
                         refused when the importer finds no N/D for the
                         circuit (the check then solved its matrix)
  --plot FILE            the ideal and the realized response against the
                         mask (.svg, .png, .pdf), with the Monte Carlo band
  --title TEXT           the title of the netlist and the data file
  --help, --version

Exit status: 0 done, 1 a design that cannot be realized or a file that
cannot be written, 2 a usage error; nothing is written unless all is done.
)TXT";
}

}  // namespace koru::design
