/*
 * Holds one static table that ties each command name to its run function and to the facts that
 * steer a run. A run starts with findCommand, which yields a row; runAnalyze then loads the input
 * by the row's circuit and function fields, computes frequencies if the row sweeps, and calls its
 * run function. CommandInfo::takes answers from the same row whether an option belongs to the
 * command. The table is built on first use and handed out as const, so pointers and references
 * into it stay good for the rest of the run.
 */
#include "tools/analyze/command_table.h"

#include <algorithm>
#include <span>

namespace koru::analyze {

namespace {

// The frequency sweep of a command that computes at frequencies.
std::vector<std::string_view> sweepAnd(std::initializer_list<std::string_view> more) {
    // The result holds views, not copies, so the names passed in must outlive the table; the
    // string literals used in the rows do. For example, sweepAnd({"k"}) gives from, to, points,
    // log, lin, k.
    std::vector<std::string_view> out{"from", "to", "points", "log", "lin"};
    out.insert(out.end(), more);
    return out;
}

// The match is exact and case-sensitive, so a name must come without its dashes: "plot" is found,
// "--plot" is not. The span lets the constant arrays of the header and the vector of a row share
// this one search.
bool listed(std::span<const std::string_view> list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// Three lists are tried: the common options, the drawing options if the command draws, and the
// row's own. So "xlim" is accepted for step, which draws, and refused for complement, which does
// not, though neither row names it.
bool CommandInfo::takes(std::string_view option) const {
    return listed(kEveryCommandOptions, option) || (draws && listed(kDrawingOptions, option)) ||
           listed(options, option);
}

// Each row is filled by position in the member order of CommandInfo, so a member added in the
// middle shifts the values after it. The two adjacent booleans are sweeps, then draws; swapping
// them still compiles. A row that ends after its manual text gets FunctionUse::required.
const std::vector<CommandInfo>& commandTable() {
    // The sweeps flag and the option list are independent: margins has frequencies computed for it
    // but does not take "from", while step has none computed and lists "to" and "points" itself. A
    // command that should accept the sweep options therefore needs sweepAnd as well as the flag.
    // Rows that use a circuit, required or optional, are paired with SweepVariant::Tolscan, the
    // others with Loopcheck.
    static const std::vector<CommandInfo> table = {
        {"response", "w, |H|, dB, phase (unwrapped and 0 ... 360), group delay",
         SweepVariant::Loopcheck, CircuitUse::none, runResponse, true, true, sweepAnd({"margins", "overlay"}),
         "The magnitude |H|, dB, phase (unwrapped and 0 ... 360) and group delay at every point.",
         FunctionUse::unneeded},
        {"margins", "unit-circle and real-axis crossings, gain, phase and vector margins (K = -1)",
         SweepVariant::Loopcheck, CircuitUse::none, runMargins, true, true, {"k", "log-radius", "zoom"},
         "Every crossing of the unit circle and of the real axis, the gain and\n"
         "phase margins for negative feedback and the stability margin."},
        {"criterion", "intervals of 1/K with their Nyquist verdicts and right-half-plane pole counts",
         SweepVariant::Loopcheck, CircuitUse::none, runCriterion, true, true, {"k", "log-radius", "zoom"},
         "The intervals of 1/K with their Nyquist verdicts and the number of\n"
         "closed-loop poles in the right half plane."},
        {"complement", "--type low|high: the complementary numerator, its zeros and the power check",
         SweepVariant::Loopcheck, CircuitUse::none, runComplement, true, false, {"type"},
         "The complementary numerator (*--type low*|*high*), its zeros and the\n"
         "power check."},
        {"sensitivity", "the |H(jw)| sensitivity of every element, ranked by its largest magnitude",
         SweepVariant::Tolscan, CircuitUse::required, runSensitivity, true, true, sweepAnd({"element", "top", "overlay"}),
         "The |H(jw)| sensitivity of every element at every point, ranked by its\n"
         "largest magnitude over the band (*--element* _NAME_ for one).",
         FunctionUse::unneeded},
        {"roots", "every zero and pole with Q, wo and their sensitivities to every element",
         SweepVariant::Tolscan, CircuitUse::optional, runRoots, true, true, {"element", "zoom"},
         "Every zero and pole with Q, wo and their sensitivities to every element."},
        {"tolerance", "worst-case and RSS bands of |H|, Q and wo from --tol; --monte-carlo N circuits",
         SweepVariant::Tolscan, CircuitUse::required, runTolerance, true, true,
         sweepAnd({"tol", "tol-file", "monte-carlo", "seed", "distribution"}),
         "First-order worst-case (sum |S| t) and statistical (root sum of\n"
         "squares, each element uniform within its tolerance) bands of |H| in dB\n"
         "at every point, and of Q and wo of every pole pair, for element\n"
         "tolerances (*--tol 'R=1%,C=5%'*, *--tol-file*); with *--monte-carlo* _N_\n"
         "also the percentiles 1, 50, 99 and the envelope of N circuits solved\n"
         "exactly, with a note wherever they show that the first-order bands do\n"
         "not hold.",
         FunctionUse::attempted},
        {"step", "y(t) of the unit step, exactly from poles and residues, with rise, peak, overshoot, settling",
         SweepVariant::Loopcheck, CircuitUse::none, runStep, false, true, {"to", "points", "settle"},
         "The response to the unit step over 0 ... *--to* _T_ at *--points* _N_\n"
         "(default 1001 points until settled: the later of 1.5 times the settling\n"
         "time and five of the fastest time constants, at most ten of the slowest),\n"
         "exactly from the poles and residues, repeated poles included; the final\n"
         "value, rise time (10-90 %), peak, overshoot, settling time (*--settle*\n"
         "_PCT_, default 2) and undershoot. A step that does not settle is noted.\n"
         "A netlist's response comes from the circuit's own poles (its pencil) and\n"
         "residues (its eigenvectors), without N/D, so that a long ladder has one.",
         FunctionUse::unneeded},
        {"impulse", "y(t) of the unit impulse, exactly from poles and residues",
         SweepVariant::Loopcheck, CircuitUse::none, runImpulse, false, true, {"to", "points"},
         "The response to the unit impulse over 0 ... *--to* _T_ at *--points* _N_\n"
         "(default as for step, settled within 2 % of the largest |y|), exactly\n"
         "from the poles and residues; an impulse at t = 0 is reported by its\n"
         "weight; a netlist's as for step, from the circuit's poles and residues.",
         FunctionUse::unneeded},
        {"rlocus", "the root locus of 1 + K P(s): branches, break-away points, asymptotes, axis crossings",
         SweepVariant::Loopcheck, CircuitUse::none, runRootLocus, false, true, {"negative"},
         "The root locus of 1 + K P(s) = 0 for K > 0 (*--negative*: K < 0): the\n"
         "branches over a grid of K refined where the roots move fast, the\n"
         "break-away points, the asymptotes and the gains where branches cross the\n"
         "imaginary axis (the criterion's boundaries at 1/K' = -1/K)."},
        {"closed-loop", "T = K P/(1 + K P) and S = 1/(1 + K P) (--k K), their peaks Mt, Ms and the bandwidth",
         SweepVariant::Loopcheck, CircuitUse::none, runClosedLoop, true, true, sweepAnd({"k"}),
         "T = K P/(1 + K P) and S = 1/(1 + K P) for *--k* _K_ (default 1) at every\n"
         "point, their peaks Mt and Ms over the whole axis with their frequencies,\n"
         "and the bandwidth of T (-3 dB from T(0))."},
        {"nichols", "the open loop in dB against its phase (the Nichols chart with --plot)",
         SweepVariant::Loopcheck, CircuitUse::none, runNichols, true, true, sweepAnd({}),
         "The open loop in dB against its unwrapped phase at every point; *--plot*\n"
         "draws the Nichols chart with its M and N contours."},
        {"noise", "output and input-referred noise of every resistor and amplifier, ranked, with the totals",
         SweepVariant::Tolscan, CircuitUse::required, runNoise, true, true, sweepAnd({"temperature", "top"}),
         "The output noise density (V/sqrt(Hz)) from the thermal noise of every\n"
         "resistor (4kTR at *--temperature* _K_, default 300.15) and the amplifiers'\n"
         "EN and IN, every contribution from one adjoint solution per frequency;\n"
         "the input-referred density, the totals over the band (each density\n"
         "integrated as the power law through neighbouring points) and the\n"
         "contributions ranked.",
         FunctionUse::unneeded},
    };
    // Returned by reference: a copy would leave findCommand pointing into a temporary.
    return table;
}

// Scans the rows in table order and compares whole names, so "closed" does not find "closed-loop",
// and of two rows with the same name the second would never be reached. The table keeps ownership
// of the row. runAnalyze dereferences the result directly, relying on parseAnalyzeOptions to have
// refused an unknown command first.
const CommandInfo* findCommand(std::string_view name) {
    // The loop variable has to be a reference, because its address is returned and must be that of
    // the row in the table, not of a local copy.
    for (const CommandInfo& command : commandTable()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace koru::analyze
