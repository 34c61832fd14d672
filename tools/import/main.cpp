// koru-import: a SPICE-style netlist turned into DATAFILE.DAT and MATRIX.DAT
// for tolscan, loopcheck and dualfn.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <tuple>
#include <optional>
#include <sstream>
#include <string>

#include "common/number_scan.h"
#include "platform/atomic_file.h"
#include "platform/command_line.h"
#include "platform/file_read.h"
#include "platform/output_file.h"
#include "platform/printable.h"
#include "rational/function_input.h"
#include "rational/rational_expression.h"
#include "tools/import/import_circuit.h"
#include "tools/import/import_files.h"
#include "tools/import/netlist.h"
#include "tools/import/spice_copy.h"

namespace {

// Command-line front end of the import: it checks the arguments, has the function or circuit built
// in memory, and writes the resulting files together. importMain splits into two routes once the
// options are read: a typed function goes to importTypedFunction and gives DATAFILE.DAT alone, a
// netlist goes through importNetlistFile and importedFiles and may add an ngspice copy. On both
// routes the data folder is checked first, the clash check comes after the bytes are made and
// before the write, and the summary is printed only after the write succeeded. Errors travel as
// UsageError or FatalError up to runTool in main.
const char* const kUsage = R"(Usage: koru-import [options] NETLIST
       koru-import --tf EXPR | --num COEFFS --den COEFFS | --zpk ZEROS POLES GAIN
                   [--title TEXT] [--normalize HZ] [--dir DATADIR]

Reads a SPICE-style netlist and writes DATAFILE.DAT (the network function
H(s) = V(out)/V(in) with the element table) and MATRIX.DAT (the circuit
matrix G + sC) into the data directory, for tolscan, loopcheck and dualfn.
Or takes a network function typed on the command line and writes
DATAFILE.DAT alone (no circuit: loopcheck and dualfn work on it, tolscan
needs a netlist):
  --tf EXPR             an expression in s: numbers (2, .5, 1e-3), s,
                        + - * / ^ with whole powers, parentheses; expanded
                        to one ratio of polynomials, as typed (nothing
                        cancelled): --tf '2/(s*(s+1)*(s+2))'
  --num COEFFS --den COEFFS   coefficients, highest power first, separated
                        by blanks or commas: --num '2' --den '1 3 2 0'
  --zpk ZEROS POLES GAIN      zeros and poles as lists of numbers such as
                        -1, 2j, -1+2j (a complex one with its conjugate),
                        and the gain: --zpk '' '0 -1 -2' 2
  --title TEXT          the title (default: what was typed; for a netlist its
                        first line)
  --normalize HZ        s becomes s/wo, wo = 2 pi HZ: coefficient k is
                        multiplied by wo^k; frequencies are then shown as
                        multiples of HZ
The zeros and poles are found by the importer's root finder. A typed
function that does not parse is shown with a caret under the place.

Options:
  --output NODE[,NODE]  the output node, or the output node pair (required)
  --normalize HZ        normalize the frequency to wo = 2 pi HZ: C and L are
                        multiplied by wo, and the programs show frequencies as
                        multiples of HZ (block entries 1 = 1, 2 = HZ); without
                        it frequencies are angular frequencies in rad/s
  --dir DATADIR         the data directory (default: the current directory)
  --sns STEM            also write STEM.SNS and STEM_AC, for the comparison in
                        tolscan's sensitivity graph
  --spice FILE          also write FILE, the circuit as ngspice runs it (the
                        input at AC 1, an .ac sweep over the normalized range
                        0.01 ... 100): ngspice -b FILE prints |H| and phase
  --help, --version

Netlist (the common SPICE dialect): line 1 is the title; "*" starts a comment
line, ";" a comment to the end of a line; "+" continues a line; .end ends it.
  Rname n1 n2 value     Cname n1 n2 value     Lname n1 n2 value
  Kname Lname Lname k   coupled inductors (0 < |k| <= 1)
  Vname n+ n- [DC v] [AC mag]   Iname n+ n- [DC i] [AC mag]
                        the input is the source with an AC value (or the only
                        source): H = V(out)/V(input), or V(out)/I(input) for
                        an I; any other V is 0 V (a current sense), any other
                        I is open
  Ename n+ n- nc+ nc- gain      Gname n+ n- nc+ nc- transconductance
  Fname n+ n- Vname gain        Hname n+ n- Vname transresistance
  Xname nodes... subckt [name=value ...]   a subcircuit instance
  .subckt name ports... [params: name=default ...] ... .ends
  .param name=value ...  .include file (named from the including file's folder)
  Oname in+ in- out     this suite's own shorthand for an ideal operational
                        amplifier (code IDEAL); ngspice does not read it
Operational amplifiers: .include opamp.lib (in the examples folder) and
  Xname in+ in- out OPAMP_IDEAL          imported as the exact ideal amplifier
                                         (ngspice: a gain of 1E9)
  Xname in+ in- out OPAMP_1P A0=1e5 GBW=1meg   one pole: DC gain A0, gain-
                                         bandwidth GBW in hertz
Values: a number with a SPICE scale suffix, case-blind: f 1e-15, p 1e-12,
n 1e-9, u 1e-6, m 1e-3 (1M is milli, not mega), k 1e3, meg 1e6, g 1e9, t 1e12,
mil 25.4e-6; letters after the suffix are ignored (10uF, 4.7kOhm; a lone F is
femto); or an expression in braces {2*R1} with + - * / ^, parentheses,
parameters, pi (ngspice does not know it) and the functions sqrt exp ln log
log10 abs sin cos tan atan pow min max.
Node names are words or numbers, 0 and gnd are the reference node; the nodes
of a subcircuit instance X1 are x1.NAME, its elements R.X1.NAME. In the
element table a SPICE E is written SE..., G is YG..., H is TH... (tolscan's
kind letters: G there is a conductance); only R, C, L take sensitivities.

Nothing is written unless the whole import succeeds, and no output may name
the netlist, an included file or another output. Exit status 0 on success,
1 on any error, 2 on a usage error.
)";

// A number for the summary on the terminal.
std::string show(double value) {
    // Ten significant digits in the stream's general format, so 0.5 prints as 0.5 and 1e-16 as
    // 1e-16, without trailing zeros.
    std::ostringstream out;
    out.precision(10);
    out << value;
    return out.str();
}

// The short form handed to runTool in main; kUsage is the long text that --help prints. An option
// added to kOptions has to be entered in both by hand.
const char* const kSynopsis =
    "koru-import --output NODE[,NODE] [--normalize HZ] [--dir DATADIR] [--sns STEM] [--spice FILE] NETLIST, "
    "or koru-import --tf EXPR | --num COEFFS --den COEFFS | --zpk ZEROS POLES GAIN [--title TEXT] [--normalize HZ] "
    "[--dir DATADIR]";

// The names here are the strings that importMain and importTypedFunction look up, so a renamed
// option must change there too. The 3 of zpk is its number of values: zeros, poles and gain, which
// importTypedFunction reads as v[0], v[1] and v[2]. --help and --version have no row because
// answerHelpOrVersion deals with them.
constexpr koru::KnownOption kOptions[] = {
    {"output", true}, {"normalize", true}, {"dir", true}, {"sns", true}, {"spice", true},
    {"tf", true},     {"num", true},       {"den", true}, {"zpk", true, 0, 3}, {"title", true},
};

void showRoots(const koru::NetworkFunction& nf) {
    // The sign is printed apart from the magnitude so that it can stand before the j: re -1, im -2
    // gives "-1 - j2". A real root shows as "+ j0", also when its imaginary part is a negative
    // zero, since -0.0 < 0 is false.
    for (const koru::Root& p : nf.poles)
        std::cout << "  pole " << show(p.re) << (p.im < 0 ? " - j" : " + j") << show(std::fabs(p.im)) << "\n";
    for (const koru::Root& z : nf.zeros)
        std::cout << "  zero " << show(z.re) << (z.im < 0 ? " - j" : " + j") << show(std::fabs(z.im)) << "\n";
}

std::string degrees(const koru::NetworkFunction& nf, const std::optional<double>& normalizeHz) {
    // The degree is the coefficient count less one, so both lists must hold at least one
    // coefficient: size() is unsigned and an empty list would wrap to a huge number. The netlist
    // route meets this by leaving options.withFunction true.
    return "H(s): numerator degree " + std::to_string(nf.numerator.size() - 1) + ", denominator degree " +
           std::to_string(nf.denominator.size() - 1) +
           (normalizeHz ? ", s normalized to 2 pi " + show(*normalizeHz) + " Hz" : ", s in rad/s");
}

// A title as the data file can hold it.
std::string checkedTitle(const std::string& title) {
    // The cast matters where char is signed: a byte of a UTF-8 letter such as 0xC3 would be
    // negative there, compare below 0x20 and be refused as a control character.
    for (const char c : title)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw koru::UsageError("the title cannot hold a double quote or a control character");
    return title;
}

// The data folder must be one: a missing one or a file of that name is
// said as it is.
void requireDataFolder(const std::string& dataDir) {
    // With an error code given, status reports a missing path through its result instead of
    // throwing, so the message below is the one the user sees. Links are followed: a link to a
    // folder counts as a folder.
    std::error_code ec;
    const auto status = std::filesystem::status(dataDir, ec);
    if (!std::filesystem::exists(status)) throw koru::FatalError("the data directory " + dataDir + " does not exist");
    if (!std::filesystem::is_directory(status))
        throw koru::UsageError("--dir " + dataDir + " is a file, not a folder");
}

// No output of a run may replace one of its inputs or another of its
// outputs (a usage error, before anything is written).
void refuseClashes(const std::vector<koru::OutputFile>& files, const std::vector<std::filesystem::path>& inputs) {
    std::vector<koru::RunFile> outputs, read;
    for (const koru::OutputFile& f : files) outputs.push_back({f.role, f.path});
    // The first input is taken to be the netlist itself and the rest its includes, so the caller's
    // list must start with the netlist. The typed route passes an empty list, having read no file.
    for (size_t i = 0; i < inputs.size(); ++i)
        read.push_back({i == 0 ? "the netlist" : "the included file", inputs[i]});
    const std::string clash = koru::fileClash(outputs, read);
    if (!clash.empty()) throw koru::UsageError(clash);
}

// Reads one typed item; a TypedFunctionError becomes the line of the text
// and the caret under the place (a FatalError whose message runTool prints
// after "koru-import: ", for which the caret's column counts).
template <typename T, typename Read>
T readTyped(const std::string& label, const std::string& text, Read read) {
    try {
        return read(text);
    } catch (const koru::TypedFunctionError& e) {
        // showExpressionError places the caret for a line that begins with this prefix; the prefix
        // is then cut off because runTool prints it again. The text must therefore equal the tool
        // name given to runTool in main plus ": ", or the caret would point at the wrong column.
        const std::string prefix = "koru-import: ";
        throw koru::FatalError(koru::showExpressionError(prefix, label, text, e).substr(prefix.size()));
    }
}

// --tf, --num/--den or --zpk: DATAFILE.DAT without a circuit.
int importTypedFunction(const koru::CommandLine& line, const std::optional<double>& normalizeHz,
                        const std::string& dataDir) {
    using koru::UsageError;
    // These are refused rather than ignored, so nobody waits for an .SNS or ngspice file that a
    // function without a circuit cannot give.
    for (const char* netlistOnly : {"output", "sns", "spice"})
        if (line.has(netlistOnly))
            throw UsageError(std::string("--") + netlistOnly + " belongs to a netlist, not to a typed function");
    if (!line.operands.empty()) throw UsageError("a typed function and a netlist (" + line.operands[0] + ") at once");
    // Adds truth values as 0 or 1, with --num and --den counted as one form. --tf with --den gives
    // 2 and is refused here; --num alone gives 1 and is caught further down, where its missing
    // partner can be named.
    const int forms = line.has("tf") + (line.has("num") || line.has("den")) + line.has("zpk");
    if (forms > 1) throw UsageError("one typed function only: --tf, --num with --den, or --zpk");
    koru::RationalFunction f;
    std::string typed;
    std::optional<std::pair<std::vector<koru::Root>, std::vector<koru::Root>>> typedRoots;
    if (line.has("tf")) {
        typed = *line.value("tf");
        f = readTyped<koru::RationalFunction>("--tf", typed, koru::parseRationalExpression);
    } else if (line.has("zpk")) {
        // The three values are taken from the parsed option itself. When --zpk is given twice, the
        // last one counts.
        std::vector<std::string> v;
        for (const koru::ParsedOption& o : line.options)
            if (o.name == "zpk") v = o.values;
        const auto zeros = readTyped<std::vector<koru::Root>>("--zpk", v[0], koru::parseRootList);
        // The label carries the lists already read, so the error line repeats the command as typed
        // and the caret falls under the faulty place of this later argument.
        const auto poles = readTyped<std::vector<koru::Root>>("--zpk '" + v[0] + "'", v[1], koru::parseRootList);
        const auto gain = readTyped<std::vector<double>>("--zpk '" + v[0] + "' '" + v[1] + "'", v[2],
                                                         koru::parseCoefficientList);
        // The gain is read by the parser for coefficient lists, which can return several numbers:
        // "2 3" parses but gives two and is refused here.
        if (gain.size() != 1) throw UsageError("the gain of --zpk is one number: " + v[2]);
        f = koru::functionFromRoots(zeros, poles, gain[0]);
        // Kept because functionFromRoots turns the lists into a polynomial ratio; the comparison
        // further down needs the roots as they were typed.
        typedRoots.emplace(zeros, poles);
        // Serves as the default title and as the lead of later error messages: --zpk '' '0 -1 -2'
        // 2 becomes "zpk [] [0 -1 -2] 2".
        typed = "zpk [" + v[0] + "] [" + v[1] + "] " + v[2];
    } else {
        if (!line.has("num") || !line.has("den")) throw UsageError("--num and --den go together");
        const std::string num = *line.value("num"), den = *line.value("den");
        f.numerator = readTyped<std::vector<double>>("--num", num, koru::parseCoefficientList);
        f.denominator = readTyped<std::vector<double>>("--den", den, koru::parseCoefficientList);
        typed = "[" + num + "] / [" + den + "]";
    }
    // The default goes through the same check as a given title, since both end up in the data
    // file.
    const std::string title = checkedTitle(line.value("title").value_or(typed));
    koru::NetworkFunction nf;
    try {
        // An error raised here concerns the function as a whole and not a place in one argument,
        // so it is shown after the typed text without a caret.
        nf = koru::typedNetworkFunction(f, title, normalizeHz);
    } catch (const koru::TypedFunctionError& e) {
        throw koru::FatalError(typed + ": " + e.what());
    }
    // Typed roots are refused, not replaced, when the polynomial formed from
    // them no longer gives them back: what is written is the polynomial's.
    if (typedRoots) {
        // The roots in nf are in s/wo while the typed ones are in s, so they are multiplied back
        // by wo before the comparison. With 1 Hz, wo is 6.2832: a typed pole -1 is found near
        // -0.15915 and returns to -1. The frequency passes through single precision first, which
        // turns 0.1 into about 0.1000000015; without normalization the factor is 1.
        const double w0 = normalizeHz ? 2 * std::numbers::pi * double(static_cast<float>(*normalizeHz)) : 1.0;
        // The tuple copies the found roots and the loop copies them again, so scaling them below
        // leaves nf in normalized form, as it must be written.
        for (auto [typedList, found, kind] : {std::tuple{&typedRoots->first, nf.zeros, "zeros"},
                                              std::tuple{&typedRoots->second, nf.poles, "poles"}}) {
            for (koru::Root& r : found) r = {r.re * w0, r.im * w0};
            if (const std::string lost = koru::typedRootsLost(*typedList, found, kind); !lost.empty())
                throw koru::FatalError(typed + ": " + lost);
        }
    }
    const std::vector<koru::OutputFile> files{{std::filesystem::path(dataDir) / "DATAFILE.DAT",
                                               koru::writeNetworkFunction(nf)}};
    refuseClashes(files, {});
    std::string error;
    if (!koru::writeFilesTogether(files, &error)) throw koru::FatalError(error);
    // A MATRIX.DAT beside it belongs to a circuit imported before: removed,
    // so that no program takes it for this function's.
    const std::filesystem::path staleMatrix = std::filesystem::path(dataDir) / "MATRIX.DAT";
    // Done only after the write succeeded, so a failed run leaves the earlier DATAFILE.DAT and
    // MATRIX.DAT together. symlink_status does not follow links: a MATRIX.DAT that is a link or a
    // folder is left in place, and only a regular file is removed.
    std::error_code ec;
    const bool removed = std::filesystem::is_regular_file(std::filesystem::symlink_status(staleMatrix, ec)) &&
                         std::filesystem::remove(staleMatrix, ec);
    std::cout << title << ": no circuit (element count 0, no MATRIX.DAT)\n" << degrees(nf, normalizeHz) << "\n";
    showRoots(nf);
    std::cout << "wrote " << files[0].path.string() << "\n";
    if (removed) std::cout << "removed " << staleMatrix.string() << " (the matrix of the circuit imported before)\n";
    return koru::kExitSuccess;
}

int importMain(int argc, char** argv) {
    using koru::FatalError;
    using koru::UsageError;
    koru::ImportOptions options;
    std::string netlistPath, dataDir = ".", snsStem, spicePath;
    bool haveOutput = false;
    const koru::CommandLine line = koru::parseCommandLine(argc, argv, kOptions);
    if (koru::answerHelpOrVersion(line, "koru-import", kUsage)) return koru::kExitSuccess;
    // Options are taken in the order typed, so a later --dir, --spice, --sns or --normalize
    // replaces an earlier one. Values are checked here, before any input is opened.
    for (const koru::ParsedOption& o : line.options) {
        const std::string& text = o.value;
        if (o.name == "output") {
            if (!koru::parseOutputNodes(text, options))
                throw UsageError("--output needs a node name or two separated by a comma (--output out or --output a,b)");
            haveOutput = true;
        } else if (o.name == "normalize") {
            // Scale suffixes work as in a netlist: 10k is 10000 and 1meg is 1000000. The negated
            // comparison also refuses a NaN. The single-precision tests refuse what a float cannot
            // hold: 1e39 becomes infinite and 1e-50 becomes zero.
            const auto hz = koru::parseSpiceValue(text);
            if (!hz || !(*hz > 0) || !std::isfinite(static_cast<float>(*hz)) || static_cast<float>(*hz) == 0.0f)
                throw UsageError("--normalize " + text + ": the frequency must be a positive number of hertz");
            options.normalizeHz = *hz;
        } else if (o.name == "dir") {
            dataDir = text;
            if (dataDir.empty()) throw UsageError("--dir needs a directory");
        } else if (o.name == "spice") {
            // An empty name is refused because an empty spicePath later means that no copy was
            // asked for; the file would be left out without a word. The same holds for the stem of
            // --sns, which importedFiles skips when empty.
            spicePath = text;
            if (spicePath.empty()) throw UsageError("--spice needs a file name");
        } else if (o.name == "sns") {
            snsStem = text;
            if (snsStem.empty()) throw UsageError("--sns needs a file name stem");
        }
    }
    // Either half of --num and --den selects the typed route, so that a missing half is reported
    // as such and not as a missing netlist.
    const bool typed = line.has("tf") || line.has("num") || line.has("den") || line.has("zpk");
    if (typed) {
        requireDataFolder(dataDir);
        koru::removeStaleTemporaries(dataDir);
        return importTypedFunction(line, options.normalizeHz, dataDir);
    }
    if (line.operands.size() > 1)
        throw UsageError("one netlist only: " + line.operands[0] + " and " + line.operands[1]);
    if (line.operands.empty()) throw UsageError("no netlist given");
    netlistPath = line.operands[0];
    if (!haveOutput) throw UsageError("no output node: give it with --output NODE");
    requireDataFolder(dataDir);

    // Temporary files that a killed import left in the data directory.
    koru::removeStaleTemporaries(dataDir);

    // Only the last part of the path is stored: examples/rc.cir gives rc.cir.
    options.sourceFile = std::filesystem::path(netlistPath).filename().string();

    {
        // Filled by the import with the flattened netlist, which is needed twice more: spiceCopy
        // writes the circuit from it, and its file list tells refuseClashes what was read.
        koru::Netlist netlist;
        koru::ImportedCircuit circuit = koru::importNetlistFile(netlistPath, options, &netlist);
        // Must come before importedFiles, which turns the function into bytes; a title set later
        // would reach neither DATAFILE.DAT nor STEM_AC.
        if (const auto title = line.value("title")) circuit.function.title = checkedTitle(*title);
        auto files = koru::importedFiles(circuit, dataDir, snsStem);
        // The copy joins the same list before the clash check and the write, so it is staged with
        // the data files and a failure to stage it leaves them all untouched. As the last entry it
        // is also the last to be renamed.
        if (!spicePath.empty()) {
            files.push_back(
                {spicePath, koru::spiceCopy(netlist, circuit, options, koru::normalizedSweep(options)), "--spice"});
        }
        refuseClashes(files, netlist.files);
        std::string error;
        if (!koru::writeFilesTogether(files, &error)) throw koru::FatalError(error);

        const koru::NetworkFunction& nf = circuit.function;
        std::cout << netlistPath << ": " << nf.elements.size() << " elements, " << nf.nodeCount
                  << " nodes, matrix size " << circuit.matrix.matrixSize << "\n";
        std::cout << "nodes:";
        // Starts at 1 because entry 0 is the reference node. The names come from the netlist file,
        // hence printableText before they reach the terminal.
        for (size_t k = 1; k < circuit.nodeNames.size(); ++k)
            std::cout << " " << k << "=" << koru::printableText(circuit.nodeNames[k]);
        std::cout << "\n" << degrees(nf, options.normalizeHz) << "\n";
        showRoots(nf);
        // Only the coefficient form can exceed the tolerance here: a factored form that did so has
        // already made the import throw. The files are written all the same, and the note says
        // which results are affected.
        if (circuit.agreement.coefficientWorst > koru::kAgreementTolerance) {
            std::cout << "  note: evaluated from its coefficients (as loopcheck and dualfn do) H(s) of this degree "
                         "is accurate only to "
                      << show(circuit.agreement.coefficientWorst) << " (relative) near w = "
                      << show(circuit.agreement.coefficientFrequency)
                      << ": double precision cannot hold more; its zeros and poles (tolscan's Q and wo) and the "
                         "matrix (tolscan's sensitivities) are accurate to "
                      << show(std::max(circuit.agreement.worst, 1e-16)) << "\n";
        }
        if (circuit.cancelledPoles > 0) {
            std::cout << "  (" << circuit.cancelledPoles
                      << " pole(s) of the circuit cancelled by equal zeros: modes the output does not see)\n";
        }
        std::cout << "wrote";
        for (const auto& f : files) std::cout << " " << f.path.string();
        std::cout << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The work is passed as a callable so that whatever importMain throws is raised inside
    // runTool, which reports it under the tool's name.
    return koru::runTool("koru-import", kSynopsis, [&] { return importMain(argc, argv); });
}
