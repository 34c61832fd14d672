/*
 * Turns the arguments of koru-analyze into one checked AnalyzeOptions, and builds the text shown
 * for help. Parsing runs in stages: parseCommandLine splits the words by kOptions, a first loop
 * converts and range-checks each value with the small argument helpers, then the operands give the
 * command and the input, and a second pass tests each option against that command. The stages keep
 * this order because an option may stand before the command it belongs to. Faults the user can
 * correct are thrown as UsageError, and no file is opened here: expressions, node names, tolerance
 * lists and overlay files are kept as text for later code. The help text takes its command list
 * from the same command table that the parser consults.
 */
#include "tools/analyze/analyze_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "common/number_scan.h"
#include "plot/plot_file.h"
#include "tools/analyze/command_table.h"

namespace koru::analyze {

// The one-line form of the call, separate from the longer usage text in helpText. A change to the
// general form of the command line has to be made in both.
const char* const kUsageLine = "koru-analyze COMMAND [INPUT] [--tf EXPR] [--output FILE] [--format csv|json] [options]";

namespace {

// Each entry gives the long name, whether a value follows, and for output the short letter. A name
// added here also needs a branch in the first loop of parseAnalyzeOptions, which has no final
// else: without one the option would be accepted and have no effect. It must also be known to the
// command table, or the second pass refuses it for each command. Help and version are not listed,
// as parseCommandLine reports them in fields of their own.
constexpr KnownOption kOptions[] = {
    {"output", true, 'o'}, {"format", true}, {"from", true},    {"to", true},   {"points", true},
    {"log", false},        {"lin", false},   {"hz", false},     {"element", true}, {"type", true},
    {"tf", true},          {"node", true},   {"normalize", true},
    {"plot", true},        {"plot-size", true}, {"margins", false}, {"k", true},     {"log-radius", false}, {"top", true},
    {"xlim", true},        {"ylim", true},      {"zoom", true},     {"overlay", true},
    {"tol", true},         {"tol-file", true}, {"monte-carlo", true}, {"seed", true}, {"distribution", true},
    {"settle", true},      {"negative", false}, {"temperature", true},
};

// Converts the text with parseNumber and turns a failed parse into a UsageError that names the
// option. No range is checked, so a caller that cannot use zero, negative or non-finite values has
// to test for them itself.
double numberArgument(const std::string& option, const std::string& text) {
    const std::optional<double> value = parseNumber(text);
    if (!value) {
        throw UsageError(option + " needs a number, not \"" + text + "\"");
    }
    return *value;
}

// Reads a decimal int, negative values included. The range is left to the caller, as with --top
// and --monte-carlo.
int integerArgument(const std::string& option, const std::string& text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars stops at the first character it cannot use and still reports success, so the
    // end pointer must be compared too: "12x" gives 12 with the pointer on the x and is refused,
    // as is "1e3". A value outside the range of int comes back with an error code and is refused
    // in the same way.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        throw UsageError(option + " needs a whole number, not \"" + text + "\"");
    }
    return value;
}

// "A,B" with A < B, both numbers.
std::pair<double, double> rangeArgument(const std::string& option, const std::string& text) {
    // The text must hold exactly one comma: "5" fails because none is found, "1,2,3" because the
    // search from behind the first comma finds a second.
    const size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
        throw UsageError(option + " is LOW,HIGH, not \"" + text + "\"");
    }
    const double lo = numberArgument(option, text.substr(0, comma));
    const double hi = numberArgument(option, text.substr(comma + 1));
    // Written as a negated comparison so that a NaN bound, which compares false with everything,
    // is refused as well. Equal bounds such as "5,5" fail too, since the range would have no
    // width. An infinite bound can pass the comparison, hence the separate finiteness tests.
    if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) {
        throw UsageError(option + " needs LOW below HIGH, not \"" + text + "\"");
    }
    return {lo, hi};
}

}  // namespace

// Either returns a complete set of options or throws; no partly filled result reaches the caller.
// With help or version set, the command and input may be absent and the options have not been
// matched to a command, so the caller must look at those two flags first.
AnalyzeOptions parseAnalyzeOptions(const std::vector<std::string>& arguments) {
    AnalyzeOptions options;
    const CommandLine line = parseCommandLine(arguments, kOptions);
    options.help = line.help;
    options.version = line.version;
    // Options are handled in the order in which line.options holds them. If a name recurs, the
    // later value replaces the earlier one, except for --ylim and --overlay, which collect their
    // values. Values are checked before the help flag is consulted, so a bad value that reaches
    // this loop throws even beside --help.
    for (const ParsedOption& o : line.options) {
        const std::string option = "--" + o.name;
        const std::string& value = o.value;
        if (o.name == "output") {
            options.output = value;
            if (options.output.empty()) {
                throw UsageError("--output needs a file name");
            }
        } else if (o.name == "format") {
            // The comparison is exact, so "CSV" in capitals is refused.
            if (value == "csv") {
                options.format = OutputFormat::csv;
            } else if (value == "json") {
                options.format = OutputFormat::json;
            } else {
                throw UsageError("--format is csv or json, not \"" + value + "\"");
            }
        } else if (o.name == "from") {
            // --from and --to are stored separately because either may be given alone. They are
            // not compared with each other here.
            options.from = numberArgument(option, value);
        } else if (o.name == "to") {
            options.to = numberArgument(option, value);
        } else if (o.name == "points") {
            // A number too large for an int is refused the same way.
            const bool huge = value.size() > 9 && value.find_first_not_of("0123456789") == std::string::npos;
            // Ten or more digits may not fit an int, and integerArgument would then complain that
            // the text is no whole number. Such a value is replaced by one more than the limit, so
            // that the next test reports the limit instead: "10000000000" becomes kMaximumPoints +
            // 1. Nine digits reach 999999999 at most, which fits a 32-bit int, and take the normal
            // route.
            options.points = huge ? kMaximumPoints + 1 : integerArgument(option, value);
            // The message quotes the text as typed and not the stored number, which may be the
            // substitute set above.
            if (*options.points > kMaximumPoints) {
                throw UsageError("--points " + value + ": at most " + std::to_string(kMaximumPoints));
            }
        } else if (o.name == "log") {
            // --log and --lin write the same field, so when both are given the one handled last
            // decides.
            options.linear = false;
        } else if (o.name == "lin") {
            options.linear = true;
        } else if (o.name == "hz") {
            options.hertz = true;
        } else if (o.name == "element") {
            options.element = value;
        } else if (o.name == "type") {
            if (value != "low" && value != "high") {
                throw UsageError("--type is low or high, not \"" + value + "\"");
            }
            options.complementType = value;
        } else if (o.name == "tf") {
            // Kept unparsed: loadAnalysisInput hands it to typedInput, which parses it and can
            // show where in the expression an error lies.
            options.transferFunction = value;
        } else if (o.name == "node") {
            // Kept as text because the kind of input is not known yet. loadAnalysisInput splits it
            // for a netlist and refuses it for a typed function or a data folder.
            options.outputNodes = value;
        } else if (o.name == "normalize") {
            // Only the number format is checked here. That the frequency is positive is tested in
            // loadAnalysisInput for a typed function and in netlistInput for a netlist.
            options.normalizeHz = numberArgument(option, value);
        } else if (o.name == "plot") {
            options.plot = value;
            // The file ending selects the picture format, so an unknown ending is refused now,
            // before any analysis is run.
            if (!plot::plotFormatOf(value)) {
                throw UsageError("--plot needs a file ending in .svg, .png or .pdf, not \"" + value + "\"");
            }
        } else if (o.name == "plot-size") {
            // Splits at the first x of either case: "1200x800" gives "1200" and "800". Without an
            // x both parts stay empty, which the test below refuses.
            const size_t x = value.find_first_of("xX");
            const std::string w = x == std::string::npos ? "" : value.substr(0, x);
            const std::string h = x == std::string::npos ? "" : value.substr(x + 1);
            int width = 0, height = 0;
            const auto rw = std::from_chars(w.data(), w.data() + w.size(), width);
            const auto rh = std::from_chars(h.data(), h.data() + h.size(), height);
            // Each part must be a whole number up to its last character, so "800x600x2" fails: its
            // second part "600x2" stops at the x. The limits themselves are allowed: 300x200 and
            // 10000x10000 pass, 299x200 does not.
            if (w.empty() || h.empty() || rw.ec != std::errc() || rw.ptr != w.data() + w.size() ||
                rh.ec != std::errc() || rh.ptr != h.data() + h.size() || width < 300 || height < 200 ||
                width > 10000 || height > 10000) {
                throw UsageError("--plot-size is WIDTHxHEIGHT in pixels, 300x200 ... 10000x10000, not \"" + value + "\"");
            }
            options.plotWidth = width;
            options.plotHeight = height;
        } else if (o.name == "margins") {
            options.margins = true;
        } else if (o.name == "k") {
            options.k = numberArgument(option, value);
            // The critical point is drawn at 1/K, which does not exist for K = 0. Negative gains
            // are accepted.
            if (*options.k == 0) {
                throw UsageError("--k needs a gain other than 0");
            }
        } else if (o.name == "log-radius") {
            options.logRadius = true;
        } else if (o.name == "top") {
            options.top = integerArgument(option, value);
            // There is no upper limit here, only the rule that at least one element is asked for.
            if (*options.top < 1) {
                throw UsageError("--top needs 1 or more");
            }
        } else if (o.name == "xlim") {
            options.xlim = rangeArgument(option, value);
        } else if (o.name == "ylim") {
            // The position in the list is the panel: the first --ylim belongs to the first panel,
            // the second to the second. The size is tested before the range is added, so the list
            // never grows past two entries, and the second panel cannot be set without the first.
            if (options.ylim.size() == 2) {
                throw UsageError("--ylim: at most two, one for each panel");
            }
            options.ylim.push_back(rangeArgument(option, value));
        } else if (o.name == "zoom") {
            // Only the spelling is checked here. Whether the word suits the command can be decided
            // only after the operands have been read, near the end of this function.
            if (value != "critical" && value != "dominant" && value != "all") {
                throw UsageError("--zoom is critical, dominant or all, not \"" + value + "\"");
            }
            options.zoom = value;
        } else if (o.name == "overlay") {
            if (value.empty()) {
                throw UsageError("--overlay needs a CSV file");
            }
            // Each --overlay adds one file, kept in the order given. The file itself is not opened
            // here, so a missing or malformed one is not noticed at this point.
            options.overlays.push_back(value);
        } else if (o.name == "tol") {
            // The list and the tolerance file go to separate fields and do not exclude each other
            // here. Both are stored as given, without a look at their contents.
            options.tolerances = value;
        } else if (o.name == "tol-file") {
            options.toleranceFile = value;
        } else if (o.name == "monte-carlo") {
            options.monteCarlo = integerArgument(option, value);
            // Both ends are allowed, so 1 and kMaxMonteCarloSamples are valid counts.
            if (*options.monteCarlo < 1 || *options.monteCarlo > kMaxMonteCarloSamples) {
                throw UsageError("--monte-carlo needs 1 ... " + std::to_string(kMaxMonteCarloSamples) + " samples");
            }
        } else if (o.name == "seed") {
            // Parsed as an unsigned 64-bit or wider value and not through integerArgument, so
            // seeds above the range of int work. For an unsigned type std::from_chars does not
            // accept a minus sign, so "-1" is refused and does not wrap round to a huge seed; a
            // number too large for the type is refused through the error code.
            unsigned long long seed = 0;
            const auto result = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size()) {
                throw UsageError("--seed needs a whole number of 0 or more, not \"" + value + "\"");
            }
            options.seed = seed;
        } else if (o.name == "distribution") {
            if (value != "uniform" && value != "normal") {
                throw UsageError("--distribution is uniform or normal, not \"" + value + "\"");
            }
            options.distribution = value;
        } else if (o.name == "settle") {
            options.settlePct = numberArgument(option, value);
            // Both ends are excluded, and the negated form also refuses NaN. A band of 0 percent
            // would ask the response to meet its final value exactly.
            if (!(*options.settlePct > 0 && *options.settlePct < 100)) {
                throw UsageError("--settle needs a percentage above 0 and below 100");
            }
        } else if (o.name == "negative") {
            options.negative = true;
        } else if (o.name == "temperature") {
            options.temperature = numberArgument(option, value);
            // The first test refuses zero, negative values and NaN, the second infinity, which
            // would pass the first. The value is in kelvin, so 0 is the physical lower limit.
            if (!(*options.temperature > 0) || !std::isfinite(*options.temperature)) {
                throw UsageError("--temperature needs a temperature above 0 K");
            }
        }
    }
    const std::vector<std::string>& operands = line.operands;
    // The first operand is the command. With help or version set it is not looked up, so an
    // unknown command beside --help does not keep the help from being shown.
    if (!operands.empty() && !options.help && !options.version) {
        if (!findCommand(operands[0])) {
            throw UsageError("unknown command \"" + operands[0] + "\"");
        }
        options.command = operands[0];
    }
    // Records that an input was given at all, which the test against --tf below needs; without a
    // second operand options.input keeps its default, and loadAnalysisInput takes an empty input
    // as the current folder.
    const bool haveInput = operands.size() > 1;
    if (haveInput) {
        options.input = operands[1];
    }
    // Stands before the return for help and version, so a third operand is an error beside those
    // flags too.
    if (operands.size() > 2) {
        throw UsageError("one input only: \"" + operands[1] + "\" and \"" + operands[2] + "\"");
    }
    // Has to come before the checks below: they need a command, and "koru-analyze --help" has
    // none.
    if (options.help || options.version) {
        return options;
    }
    // Also guards the lookup further down, which dereferences the result of findCommand without
    // testing it.
    if (options.command.empty()) {
        throw UsageError("no command given");
    }
    // loadAnalysisInput looks at the typed function first and would never read the input, so
    // giving both is refused here before one of them is silently dropped.
    if (haveInput && options.transferFunction) {
        throw UsageError("give an input or --tf, not both");
    }
    // The pointer cannot be null here: options.command is set only after findCommand has found
    // that same name.
    const CommandInfo& command = *findCommand(options.command);
    // Second pass over the options, now that the command is known. It goes over the options as
    // typed and not over the filled fields, so an option is refused even if its value equals a
    // default.
    for (const ParsedOption& o : line.options) {
        if (command.takes(o.name)) continue;
        // Only chooses the wording: an option listed in kDrawingOptions gets the message about
        // plots, any other the general one. Both cases throw.
        if (std::find(std::begin(kDrawingOptions), std::end(kDrawingOptions), o.name) != std::end(kDrawingOptions))
            throw UsageError("--" + o.name + ": the " + options.command + " command draws no plot");
        throw UsageError("--" + o.name + ": the " + options.command + " command takes no such option");
    }
    // The Nyquist plot zooms to the critical point, the pole-zero map to
    // its dominant roots.
    if (options.zoom && *options.zoom != "all" && (*options.zoom == "dominant") != (options.command == "roots")) {
        // Reached in two cases: "dominant" with a command other than roots (true against false),
        // and "critical" with roots (false against true). "critical" with another command gives
        // false on both sides and passes, and "all" is let through before the comparison.
        throw UsageError("--zoom " + *options.zoom + ": the " + options.command + " plot zooms with " +
                         (options.command == "roots" ? "dominant" : "critical") + " or all");
    }
    return options;
}

// Joins two fixed texts around a command list generated from the table. A new command therefore
// appears in the list by itself, but its options and its output fields have to be described in the
// fixed text by hand. The defaults and limits quoted there are plain text as well, so they must be
// changed together with the values they describe.
std::string helpText() {
    std::string text = R"TXT(koru-analyze: the analyses of KORU in batch, as CSV or JSON.

usage: koru-analyze COMMAND [INPUT] [options]

INPUT is a data folder holding DATAFILE.DAT (and MATRIX.DAT for the commands
that need the circuit): the current folder when none is given. A path to a
DATAFILE.DAT stands for its folder. Any other file is a netlist, imported in
memory as koru-import imports it (nothing is written):
  --node NODE[,NODE]      the output node, or pair (koru-import's --output)
  --normalize HZ          as koru-import's --normalize
Or the function typed in, without a circuit (as koru-import --tf takes it):
  --tf EXPR               an expression in s: --tf '2/(s*(s+1)*(s+2))'
                          (with --normalize HZ: s in rad/s, the frequencies
                          shown as multiples of HZ)

Commands:
)TXT";
    for (const CommandInfo& command : commandTable()) {
        std::string line = "  " + std::string(command.name);
        // Pads or cuts the name column to 15 characters, so that the summaries line up: "
        // response" has 10 and gets five spaces, "  closed-loop" has 13 and gets two. With the two
        // leading spaces, a name of 13 characters would touch its summary and a longer one would
        // lose its end.
        line.resize(15, ' ');
        text += line + std::string(command.summary) + "\n";
    }
    // The TXT delimiter is needed, because the text itself contains a closing parenthesis followed
    // by a quotation mark, as in "db (dB)", which would end a raw string without a delimiter. Line
    // breaks and leading spaces are printed as they stand here, so the columns must be aligned in
    // the source.
    text += R"TXT(
Options:
  --output FILE, -o FILE  write the result to FILE (replaced as a whole, only
                          when the command succeeds) instead of standard output;
                          FILE is taken literally, - is standard output, a
                          device such as /dev/null is written directly; FILE
                          may not name the input or the --plot file
  --format csv|json       csv (the default) or json
  --from F, --to F        the frequency range
  --points N              the number of frequencies
  --log, --lin            logarithmic or linear spacing
                          (each missing one: the file's own sweep settings,
                          loopcheck's for response, tolscan's for the
                          circuit commands; margins and criterion take the
                          whole frequency axis and no sweep)
  --hz                    frequencies in hertz, on the command line and in the
                          output (group delay then in seconds); without it,
                          in the file's units: multiples of wo = 2 pi f0 when
                          the file is normalized to f0 ("w/wo"), rad/s when not
  --element NAME          sensitivity, roots: that element only
  --plot FILE             also draw the result into FILE: .svg, .png or .pdf
                          (the title is the file's title):
                          response     the Bode plot (dB and phase)
                          margins, criterion  the Nyquist plot
                          sensitivity  the elements with the largest peaks
                          roots        the pole-zero map
                          tolerance    |H| with its bands
                          step, impulse  y(t) (step: with its information)
                          rlocus       the root locus
                          closed-loop  the Bode plot of T and S
                          nichols      the Nichols chart (M, N contours)
                          noise        the densities and the --top N
                                       contributions
  --plot-size WxH         the picture's size in pixels (default 1200x800; a
                          PDF page has 0.6 points a pixel)
  --margins               response plot: mark the gain and phase margins
                          (K = -1)
  --k K                   Nyquist plot: mark 1/K, the critical point of the
                          loop with gain K fed back
  --log-radius            Nyquist plot: distances r from the origin drawn as
                          log2(1 + r), so that curves running to infinity
                          leave the critical point readable
  --top N                 sensitivity plot: the N largest (default 6)
  --xlim A,B              the plot's x range (frequency, or Re on the
                          complex plane; a log axis needs A > 0)
  --ylim A,B              the y range of the plot's first panel; a second
                          --ylim sets the second (Bode: the phase)
  --zoom critical|all     Nyquist plot: around -1, or all of the curve
                          (default: around -1 when the curve's extent
                          dwarfs the unit circle, on a linear radius)
  --zoom dominant|all     pole-zero map: the dominant roots with the far
                          ones as arrows at the edge, or every root (default:
                          dominant when a gap of 10 in |s| would squeeze them)
  --overlay FILE.csv      response, sensitivity plot: also draw the curves of
                          FILE (a CSV as koru-analyze writes it: columns w and
                          db or magnitude, and phase_deg, for response;
                          element, w, sensitivity for sensitivity) with their
                          own legend entry; may be given several times
  --tol LIST              tolerance: per kind or element, 'R=1%,C=5%,R7=0.1%'
                          (an element's own holds over its kind's)
  --tol-file FILE         tolerance: one "NAME, TOLERANCE" a line
  --monte-carlo N         tolerance: also solve N circuits with values drawn
                          within their tolerances (all cores)
  --seed S                the Monte Carlo seed (default 1): the same seed, the
                          same result on any machine and number of cores
  --distribution uniform|normal
                          of the element values (default uniform; normal: the
                          tolerance is three sigma)
  --type low|high         complement: the function is a low-pass or high-pass
  --to T, --points N      step, impulse: the times 0 ... T (in the unit of
                          the group delay: 1/wo, or s) at N points (default
                          1001 points until settled: the later of 1.5 times
                          the settling time and five of the fastest time
                          constants, at most ten of the slowest)
  --settle PCT            step: the settling band in percent (default 2)
  --negative              rlocus: the locus for K < 0
  --k K                   closed-loop: the loop gain of 1 + K P (default 1)
  --temperature K         noise: the temperature in kelvin (default 300.15)
  --help, --version

Output. Nothing but the result goes to standard output; messages go to
standard error. Lines end with CR LF. Numbers are the shortest digits that
read back to the same double (computation is in double precision).
A value that does not exist (|H| = 0 for decibels, a pole on the frequency
axis, a singular circuit matrix) is an empty CSV field or a JSON null, and
the reason is in the note column (CSV) or the notes array (JSON); never inf
or nan.

CSV: one header row, one record per line. Each header cell is the field name
of the JSON output, followed by its unit in parentheses where it has one:
"w (w/wo)", "db (dB)".

JSON: one object. Every command writes
  command, input, title        texts
  frequency_unit               unit of every w: "w/wo", "rad/s" or "Hz"
  delay_unit                   unit of group delays: "1/wo" or "s"
  notes: [{w, reason}]         why values are missing (w null: the whole result)
and its own members:
  response     points: [{w, magnitude, db, phase_deg, phase_360_deg, group_delay}]
               phase_deg is unwrapped, phase_360_deg lies in 0 ... 360;
               CSV columns w, magnitude, db, phase_deg, phase_360_deg,
               group_delay, note
  margins      unit_circle_crossings: [{w, phase_deg, direction}]
               real_axis_crossings: [{w, value, db, pass, direction}]
               gain_margins: [{w, value, margin_db}]
               phase_margins: [{w, phase_deg, margin_deg}]
               gain_margin, phase_margin: the one nearest to 0 ({w, margin_db}
               / {w, margin_deg}, or null), vector_margin: {w, distance},
               value_at_zero, value_at_infinity, closed_loop_stable,
               closed_loop_rhp_poles. Crossings are those of the whole axis
               0 < w < oo (polynomial roots), for the loop closed with K = -1;
               pass is finite, origin or infinite (an arc at a pole on the
               axis: value null). CSV: one record per item, kind unit_circle,
               real_axis, gain_margin, phase_margin or vector_margin, columns
               kind, w, phase_deg, value, db, margin_db, margin_deg, distance,
               note
  criterion    open_loop_rhp_poles, intervals: [{inv_k_from, inv_k_to, stable,
               closed_loop_rhp_poles, marginal, encirclements}] from 1/K = +oo
               down to -oo (null for the unbounded ends); the closed loop is
               D - K N. CSV columns as the fields, and note
  complement   type, numerator_degree, numerator_ascending: [..] (c_k of s^k),
               zeros: [{re, im}] (of Nc), difference_ascending: [..] and
               difference_zeros: [{re, im}] (of D(s)D(-s) - N(s)N(-s)),
               zero_source, power_check: {error, error_w, largest_gain,
               gain_w, low_w, high_w, passed} (|Hc|^2 + |H|^2 = 1 within
               1E-6 over the function's own range). Needs --type low|high.
               CSV: kind (coefficient, zero, difference_zero, power_check),
               index, value, re, im, note
  sensitivity  w: [..], elements: [{name, rank, value, peak, sensitivity: [..]}]
               sensitivity[i] belongs to w[i]: Re((x/H) dH/dx) times block
               entry 3, the relative change of |H| per relative change of
               the element value x; ranked by peak = the largest |value|
               over the band. CSV columns element, w, sensitivity, note (one
               record per element and frequency, in rank order)
  roots        roots: [{kind, index, re, im, q, wo,
                        sensitivities: {ELEMENT: {q, wo, dp_re, dp_im}}}]
               kind "zero" or "pole", as the file lists them; q and wo
               sensitivities are relative (S = (x/Q) dQ/dx), dp the root's
               derivative by the element value. CSV columns kind, index, re,
               im, q, wo, element, s_q, s_wo, note (one record per root and
               element)

  step         time_unit, points: [{t, y}], impulse (the weight of delta(t)
               at t = 0), settles, info: {final, rise_time (10-90 %), peak,
               peak_time, overshoot_pct, settling_time, undershoot_pct,
               settle_pct}, exact from the poles and residues. CSV: kind
               (point, final, rise_time, peak, overshoot_pct,
               settling_time, undershoot_pct), t, y, note
  impulse      time_unit, points: [{t, y}], impulse, settles; CSV kind, t, y,
               note
  rlocus       negative, branches: [[{k, re, im}]] (the roots of D + K N),
               axis_crossings: [{k, w}] (the criterion's boundaries at
               1/K' = -1/K), breakaway: [{k, re}], asymptotes: {center,
               angles_deg}. CSV: kind (branch, axis_crossing, breakaway,
               asymptote), branch, k, re, im, w, angle_deg, note
  closed-loop  k, stable, points: [{w, t_magnitude, t_db, t_phase_deg,
               s_magnitude, s_db, s_phase_deg}] of T = KP/(1 + KP) and
               S = 1/(1 + KP), mt, ms: {value, db, w} (the peaks over the
               whole axis), bandwidth (of T, -3 dB from T(0)). CSV: kind
               (point, mt, ms, bandwidth), w, t_magnitude, t_db,
               t_phase_deg, s_magnitude, s_db, s_phase_deg, note
  nichols      points: [{w, db, phase_deg}]; CSV w, db, phase_deg, note
  noise        temperature, points: [{w, onoise, inoise}] (V/sqrt(Hz): the
               output density from 4kT/R of every resistor and the
               amplifiers' EN and IN, and that over |H|), contributions:
               [{element, total, share}] (V rms over the band, ranked),
               total_onoise, total_inoise, rule. Densities are integrated
               over f in Hz as the power law through neighbouring points.
               CSV: kind (point, contribution, total), w, element, onoise,
               inoise, total, share, note

  tolerance    distribution, tolerances: [{element, tolerance}],
               points: [{w, db, worst_low_db, worst_high_db, rss_low_db,
               rss_high_db, mc_p1_db, mc_p50_db, mc_p99_db, mc_min_db,
               mc_max_db}], poles: [{re, im, q, wo, q_worst, q_rss, wo_worst,
               wo_rss}], monte_carlo: {samples, seed, distribution} or null.
               The bands are first order, from the sensitivities S_i of the
               elements with a tolerance t_i: worst case sum |S_i| t_i, RSS
               sqrt(sum (S_i t_i)^2) (= sqrt(3) sigma for values uniform
               within their tolerance, sigma_i = t_i/sqrt(3)), relative
               changes of |H| turned into dB: db + 20 log10(1 -+ d); q_worst
               ... wo_rss are the same relative changes of Q and wo of each
               pole pair. mc_*: the percentiles 1, 50, 99 and the envelope of
               the Monte Carlo samples (null without --monte-carlo); a note
               names every frequency where they show that the linear
               estimate breaks down. CSV columns w, db, worst_low_db,
               worst_high_db, rss_low_db, rss_high_db, mc_p1_db, mc_p50_db,
               mc_p99_db, mc_min_db, mc_max_db, note (the first record's note
               states the distribution)

Exit status: 0 success; 1 an input that cannot be read (the message names the
file, the line and the item) or an output that cannot be written; 2 an unknown
command or option, or an option value that cannot be used (with the usage
line).
)TXT";
    return text;
}

}  // namespace koru::analyze
