#include "tools/analyze/analyze_options.h"

#include <charconv>
#include <optional>

#include "common/number_scan.h"
#include "tools/analyze/command_table.h"

namespace koru::analyze {

const char* const kUsageLine = "koru-analyze COMMAND [INPUT] [--tf EXPR] [--output FILE] [--format csv|json] [options]";

namespace {

constexpr OptionSpec kOptions[] = {
    {"output", true, 'o'}, {"format", true}, {"from", true},    {"to", true},   {"points", true},
    {"log", false},        {"lin", false},   {"hz", false},     {"element", true}, {"type", true},
    {"tf", true},          {"node", true},   {"normalize", true},
};

double numberArgument(const std::string& option, const std::string& text) {
    const std::optional<double> value = parseNumber(text);
    if (!value) {
        throw UsageError(option + " needs a number, not \"" + text + "\"");
    }
    return *value;
}

int integerArgument(const std::string& option, const std::string& text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        throw UsageError(option + " needs a whole number, not \"" + text + "\"");
    }
    return value;
}

}  // namespace

AnalyzeOptions parseAnalyzeOptions(const std::vector<std::string>& arguments) {
    AnalyzeOptions options;
    const CommandLine line = parseCommandLine(arguments, kOptions);
    options.help = line.help;
    options.version = line.version;
    for (const ParsedOption& o : line.options) {
        const std::string option = "--" + o.name;
        const std::string& value = o.value;
        if (o.name == "output") {
            options.output = value;
            if (options.output.empty()) {
                throw UsageError("--output needs a file name");
            }
        } else if (o.name == "format") {
            if (value == "csv") {
                options.format = OutputFormat::csv;
            } else if (value == "json") {
                options.format = OutputFormat::json;
            } else {
                throw UsageError("--format is csv or json, not \"" + value + "\"");
            }
        } else if (o.name == "from") {
            options.from = numberArgument(option, value);
        } else if (o.name == "to") {
            options.to = numberArgument(option, value);
        } else if (o.name == "points") {
            options.points = integerArgument(option, value);
        } else if (o.name == "log") {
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
            options.transferFunction = value;
        } else if (o.name == "node") {
            options.outputNodes = value;
        } else if (o.name == "normalize") {
            options.normalizeHz = numberArgument(option, value);
        }
    }
    const std::vector<std::string>& operands = line.operands;
    if (!operands.empty() && !options.help && !options.version) {
        if (!findCommand(operands[0])) {
            throw UsageError("unknown command \"" + operands[0] + "\"");
        }
        options.command = operands[0];
    }
    const bool haveInput = operands.size() > 1;
    if (haveInput) {
        options.input = operands[1];
    }
    if (operands.size() > 2) {
        throw UsageError("one input only: \"" + operands[1] + "\" and \"" + operands[2] + "\"");
    }
    if (options.help || options.version) {
        return options;
    }
    if (options.command.empty()) {
        throw UsageError("no command given");
    }
    if (haveInput && options.transferFunction) {
        throw UsageError("give an input or --tf, not both");
    }
    return options;
}

std::string helpText() {
    std::string text = R"TXT(koru-analyze: the analyses of KORU in batch, as CSV or JSON.

usage: koru-analyze COMMAND [INPUT] [options]

INPUT is a data folder holding DATAFILE.DAT (and MATRIX.DAT for the commands
that need the circuit): the current folder when none is given. A path to a
DATAFILE.DAT stands for its folder.

Commands:
)TXT";
    for (const CommandInfo& command : commandTable()) {
        std::string line = "  " + std::string(command.name);
        line.resize(15, ' ');
        text += line + std::string(command.summary) + "\n";
    }
    text += R"TXT(
Options:
  --output FILE, -o FILE  write the result to FILE (replaced as a whole, only
                          when the command succeeds) instead of standard output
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

Exit status: 0 success; 1 an input that cannot be read (the message names the
file, the line and the item) or an output that cannot be written; 2 an unknown
command or option, or an option value that cannot be used (with the usage
line).
)TXT";
    return text;
}

}  // namespace koru::analyze
