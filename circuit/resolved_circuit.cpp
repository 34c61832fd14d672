/*
 * Turns a network function into a flat table of elements whose nodes, branch rows and controlling
 * branches are plain matrix indices, so that stamping and differentiating need no further name
 * lookups. resolveCircuit builds the table once; forEachStamp then walks it and hands the entries
 * of G, C and the excitation to a sink, which stampSystem uses to fill dense arrays.
 * valueDerivative reads the same table with a finished solution, and its formulas are the
 * derivatives of what forEachStamp stamps, so a sign or index changed in one has to change in the
 * other. Index 0 is a real slot in the arrays but stays out of the recorded pattern.
 */
#include "circuit/resolved_circuit.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <unordered_map>

#include "circuit/derivative_stamp.h"

namespace koru {

namespace {

using Complex = std::complex<double>;

// The first element of each name whose stamp is `rule`.
std::unordered_map<std::string, int> namesOf(const NetworkFunction& nf, StampRule rule) {
    // On a duplicate name emplace leaves the entry already there, so the element that comes first
    // in nf.elements wins.
    std::unordered_map<std::string, int> names;
    for (size_t e = 0; e < nf.elements.size(); ++e) {
        const ElementKind* kind = findKind(nf.elements[e]);
        if (kind && kind->stamp == rule) {
            names.emplace(nf.elements[e].name, static_cast<int>(e));
        }
    }
    return names;
}

int lookUp(const std::unordered_map<std::string, int>& names, const std::string& name) {
    // -1 marks a name not found, since 0 is a valid element position; callers test for a negative
    // result.
    const auto it = names.find(name);
    return it == names.end() ? -1 : it->second;
}

}  // namespace

ResolvedCircuit resolveCircuit(const NetworkFunction& nf, const NodeIndexTable& table,
                               std::span<const double> values) {
    // Positions in circuit.elements equal those in nf.elements. The couplings, e.first, e.second
    // and the `values` spans rely on this, so an element that cannot be resolved still keeps its
    // place.
    ResolvedCircuit circuit;
    circuit.size = mnaSize(nf, table);
    circuit.plus = table.outputIndexPlus;
    circuit.minus = table.outputIndexMinus;
    const auto sources = namesOf(nf, StampRule::voltageSource);
    const auto inductors = namesOf(nf, StampRule::inductor);
    // Branch unknowns are numbered after the nodes, in element order. With 3 nodes and extra
    // unknowns 0, 1, 1, the second element gets row 4 and the third row 5.
    int row = table.nodeCount() + 1;
    circuit.elements.resize(nf.elements.size());
    for (size_t k = 0; k < nf.elements.size(); ++k) {
        const ElementRecord& record = nf.elements[k];
        ResolvedElement& e = circuit.elements[k];
        // `values` may be shorter than the element list; the elements past its end take the value
        // of their record.
        e.value = k < values.size() ? values[k] : double(record.value);
        const int extra = extraUnknowns(record);
        if (extra > 0) {
            e.branch = row;
        }
        // The count advances before the early exit below, because an element skipped there still
        // occupies its unknowns and later rows would otherwise shift.
        row += extra;
        const ElementKind* kind = findKind(record);
        if (!kind || k >= table.nodeIndex.size()) {
            continue;
        }
        // The node table and branchCurrentIndex count elements from 1, the vectors here from 0.
        const int el = static_cast<int>(k) + 1;
        e.stamp = kind->stamp;
        e.derivative = kind->derivative;
        e.differentiable = hasValueDerivativeDouble(record);
        e.a = table.index(el, 1);
        e.b = table.index(el, 2);
        e.c = table.index(el, 3);
        e.d = table.index(el, 4);
        // For these two rules record.code names a voltage source whose branch current controls the
        // element. An unknown name gives control 0, which the stamping and the derivative both
        // test for. The column comes from branchCurrentIndex while e.branch comes from the running
        // count, so both must number the branches alike.
        if (e.stamp == StampRule::cccs || e.stamp == StampRule::ccvs) {
            const int source = lookUp(sources, record.code);
            e.control = source < 0 ? 0 : branchCurrentIndex(nf, table, source + 1);
        }
        // Here record.code holds two inductor names separated by white space. A name that is not
        // found leaves -1, and the coupling is then neither stamped nor listed with an inductor.
        if (e.stamp == StampRule::coupling) {
            std::istringstream names(record.code);
            std::string first, second;
            names >> first >> second;
            e.first = lookUp(inductors, first);
            e.second = lookUp(inductors, second);
        }
    }
    // Gives the inductors the way back to their couplings, which valueDerivative needs because
    // changing an inductance also changes every mutual inductance built on it.
    for (size_t k = 0; k < circuit.elements.size(); ++k) {
        const ResolvedElement& e = circuit.elements[k];
        if (e.stamp != StampRule::coupling || e.first < 0 || e.second < 0) {
            continue;
        }
        circuit.elements[static_cast<size_t>(e.first)].couplings.push_back(static_cast<int>(k));
        if (e.second != e.first) {
            circuit.elements[static_cast<size_t>(e.second)].couplings.push_back(static_cast<int>(k));
        }
    }
    return circuit;
}

// The result is in element order, so a caller can alter single entries and pass it as `values` to
// forEachStamp or stampSystem without touching the circuit.
std::vector<double> elementValues(const ResolvedCircuit& circuit) {
    std::vector<double> values;
    values.reserve(circuit.elements.size());
    for (const ResolvedElement& e : circuit.elements) {
        values.push_back(e.value);
    }
    return values;
}

// Calls the sink once per contribution, not once per matrix position: elements sharing a node hit
// the same entry repeatedly, so the sink has to add up. Index 0 is passed on as well. Which
// positions are visited depends on the resolved indices alone, never on the values.
void forEachStamp(const ResolvedCircuit& circuit, std::span<const double> values, const StampSink& add) {
    auto valueOf = [&](size_t k) { return k < values.size() ? values[k] : circuit.elements[k].value; };
    auto pair = [&](StampPart part, int a, int b, double v) {
        add(part, a, a, v);
        add(part, b, b, v);
        add(part, a, b, -v);
        add(part, b, a, -v);
    };
    // The branch row of a source between a and b: its current enters the
    // KCL rows, its voltage difference is the row's equation.
    auto branch = [&](int a, int b, int r) {
        add(StampPart::g, a, r, 1);
        add(StampPart::g, b, r, -1);
        add(StampPart::g, r, a, 1);
        add(StampPart::g, r, b, -1);
    };
    for (size_t k = 0; k < circuit.elements.size(); ++k) {
        const ResolvedElement& e = circuit.elements[k];
        const double x = valueOf(k);
        const int a = e.a, b = e.b, c = e.c, d = e.d, row = e.branch;
        switch (e.stamp) {
            case StampRule::resistor: pair(StampPart::g, a, b, 1.0 / x); break;
            case StampRule::conductance: pair(StampPart::g, a, b, x); break;
            case StampRule::capacitor: pair(StampPart::c, a, b, x); break;
            // The row reads V(a) - V(b) - s x I = 0, hence the minus sign in C.
            case StampRule::inductor:
                branch(a, b, row);
                add(StampPart::c, row, row, -x);
                break;
            case StampRule::voltageSource:
                branch(a, b, row);
                add(StampPart::excitation, row, 0, x);
                break;
            // The current x leaves node a and enters node b; it stands on the right-hand side, so
            // it goes to the excitation and not to G.
            case StampRule::currentSource:
                add(StampPart::excitation, a, 0, -x);
                add(StampPart::excitation, b, 0, x);
                break;
            case StampRule::vcvs:
                branch(a, b, row);
                add(StampPart::g, row, c, -x);
                add(StampPart::g, row, d, x);
                break;
            // A current x (V(c) - V(d)) leaves a and enters b, with no unknown of its own.
            case StampRule::vccs:
                add(StampPart::g, a, c, x);
                add(StampPart::g, a, d, -x);
                add(StampPart::g, b, c, -x);
                add(StampPart::g, b, d, x);
                break;
            case StampRule::cccs:
                if (e.control == 0) break;
                add(StampPart::g, a, e.control, x);
                add(StampPart::g, b, e.control, -x);
                break;
            case StampRule::ccvs:
                if (e.control == 0) break;
                branch(a, b, row);
                add(StampPart::g, row, e.control, -x);
                break;
            case StampRule::coupling: {
                if (e.first < 0 || e.second < 0) break;
                const auto first = static_cast<size_t>(e.first);
                const auto second = static_cast<size_t>(e.second);
                // Both inductances go through valueOf, so replaced values reach the mutual term
                // too. With x = 0.5 and inductances 4 and 9 it is 0.5 * 6 = 3, entered with the
                // sign of the inductors' own -x.
                const double mutual = x * std::sqrt(valueOf(first) * valueOf(second));
                const int k1 = circuit.elements[first].branch;
                const int k2 = circuit.elements[second].branch;
                add(StampPart::c, k1, k2, -mutual);
                add(StampPart::c, k2, k1, -mutual);
                break;
            }
            // The row forces V(a) = V(b), while the branch current, free to take whatever value
            // achieves that, enters the equation of c.
            case StampRule::nullor:
                add(StampPart::g, row, a, 1);
                add(StampPart::g, row, b, -1);
                add(StampPart::g, c, row, 1);
                break;
            case StampRule::none: break;
        }
    }
}

MnaSystem stampSystem(const ResolvedCircuit& circuit, std::span<const double> values) {
    MnaSystem m;
    m.size = circuit.size;
    // One more than the number of unknowns, so index 0 can be written without a test in each
    // stamp.
    const size_t side = static_cast<size_t>(m.size) + 1;
    m.g.assign(side * side, 0.0);
    m.c.assign(side * side, 0.0);
    m.excitation.assign(side, 0.0);
    forEachStamp(circuit, values, [&](StampPart part, int row, int column, double v) {
        if (part == StampPart::excitation) {
            m.excitation[static_cast<size_t>(row)] += v;
            return;
        }
        std::vector<double>& to = part == StampPart::g ? m.g : m.c;
        to[static_cast<size_t>(row) * side + static_cast<size_t>(column)] += v;
        // The arrays are stored by rows but these keys by columns, so sorting lists the pattern
        // column by column. With size 2 the side is 3, and entry (1,2) lies at 5 in g but has key
        // 7. G and C share one pattern, and an entry whose contributions cancel stays in it.
        if (row > 0 && column > 0) m.stamped.push_back(static_cast<size_t>(column) * side + static_cast<size_t>(row));
    });
    std::sort(m.stamped.begin(), m.stamped.end());
    m.stamped.erase(std::unique(m.stamped.begin(), m.stamped.end()), m.stamped.end());
    return m;
}

// Computes W^T (dA/dx) V for A = G + sC and the element's value x, without conjugating W.
// `element` counts from 1. Inductances and resistances are read from the circuit, so the solution
// must belong to those values and not to a replaced set. An empty result means no derivative is
// available, which differs from a derivative of 0.
std::optional<Complex> valueDerivative(const ResolvedCircuit& circuit, const AdjointSolutionDouble& solution,
                                       int element) {
    if (element < 1 || element > static_cast<int>(circuit.elements.size())) {
        return std::nullopt;
    }
    const ResolvedElement& e = circuit.elements[static_cast<size_t>(element - 1)];
    if (!e.differentiable) {
        return std::nullopt;
    }
    // The bound comes from v alone, yet w is read under it too, so w must be at least as long.
    const int n = static_cast<int>(solution.v.size()) - 1;
    auto in = [&](int i) { return i >= 0 && i <= n; };
    const auto& v = solution.v;
    const auto& w = solution.w;
    auto at = [](const std::vector<Complex>& x, int i) { return x[static_cast<size_t>(i)]; };
    const double value = e.value;
    // W^T P V for the pattern P = +1 at (a,a), (b,b), -1 at (a,b), (b,a).
    auto pattern = [&]() -> std::optional<Complex> {
        if (!in(e.a) || !in(e.b)) return std::nullopt;
        return (at(w, e.a) - at(w, e.b)) * (at(v, e.a) - at(v, e.b));
    };
    auto inductance = [&](int index) { return circuit.elements[static_cast<size_t>(index)].value; };
    switch (e.derivative) {
        case DerivativeRule::conductance: return pattern();
        case DerivativeRule::capacitor: {
            const auto p = pattern();
            if (!p) return std::nullopt;
            return solution.s * *p;
        }
        case DerivativeRule::resistor: {
            const auto p = pattern();
            if (!p || value == 0) return std::nullopt;
            // The stamp is 1/x, whose derivative is -1/x^2: a resistance of 2 gives -p / 4.
            return -*p / (value * value);
        }
        case DerivativeRule::inductor: {
            const int k = e.branch;
            if (!in(k)) return std::nullopt;
            Complex t = -solution.s * at(w, k) * at(v, k);
            // A coupling K of this inductor with another has the mutual
            // inductance M = k sqrt(L1 L2), which moves with L too:
            // dM/dL = M / (2 L) at the two entries of the pair.
            for (const int other : e.couplings) {
                const ResolvedElement& coupling = circuit.elements[static_cast<size_t>(other)];
                const double l1 = inductance(coupling.first);
                const double l2 = inductance(coupling.second);
                if (!(l1 * l2 > 0) || value == 0) continue;
                // With coupling 0.5 and inductances 4 and 9, M = 3, and the derivative by the
                // first is 3 / (2 * 4) = 0.375.
                const double mutual = coupling.value * std::sqrt(l1 * l2);
                const int k1 = circuit.elements[static_cast<size_t>(coupling.first)].branch;
                const int k2 = circuit.elements[static_cast<size_t>(coupling.second)].branch;
                if (!in(k1) || !in(k2)) return std::nullopt;
                t -= solution.s * (mutual / (2 * value)) * (at(w, k1) * at(v, k2) + at(w, k2) * at(v, k1));
            }
            return t;
        }
        case DerivativeRule::none: break;
    }
    // Reached when the derivative rule is none: the controlled sources and the coupling are told
    // apart by their stamp, and each has a value that enters the matrix linearly, so the value
    // itself drops out.
    switch (e.stamp) {
        case StampRule::vcvs:
            if (!in(e.branch) || !in(e.c) || !in(e.d)) return std::nullopt;
            return -at(w, e.branch) * (at(v, e.c) - at(v, e.d));
        case StampRule::vccs:
            if (!in(e.a) || !in(e.b) || !in(e.c) || !in(e.d)) return std::nullopt;
            return (at(w, e.a) - at(w, e.b)) * (at(v, e.c) - at(v, e.d));
        case StampRule::cccs:
            if (e.control == 0 || !in(e.a) || !in(e.b) || !in(e.control)) return std::nullopt;
            return (at(w, e.a) - at(w, e.b)) * at(v, e.control);
        case StampRule::ccvs:
            if (e.control == 0 || !in(e.branch) || !in(e.control)) return std::nullopt;
            return -at(w, e.branch) * at(v, e.control);
        case StampRule::coupling: {
            if (e.first < 0 || e.second < 0) return std::nullopt;
            const double l1 = inductance(e.first);
            const double l2 = inductance(e.second);
            const int k1 = circuit.elements[static_cast<size_t>(e.first)].branch;
            const int k2 = circuit.elements[static_cast<size_t>(e.second)].branch;
            // Written as a negated >= so that a NaN product is refused along with a negative one;
            // a product of 0 passes and gives a derivative of 0.
            if (!in(k1) || !in(k2) || !(l1 * l2 >= 0)) return std::nullopt;
            return -solution.s * std::sqrt(l1 * l2) * (at(w, k1) * at(v, k2) + at(w, k2) * at(v, k1));
        }
        default: return std::nullopt;
    }
}

}  // namespace koru
