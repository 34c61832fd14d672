// Active circuits with real amplifier models: seeded random loops of one to
// six one-pole amplifiers (the OPAMP_1P model of examples/opamp.lib, with
// random A0, GBW and element values), imported at several impedance and
// frequency scales. The network function found is checked against an
// independent double-precision nodal solve written here, against ngspice,
// and against itself across the scales: the same degree and the same roots.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <random>
#include <sstream>

#include "import_support.h"
#include "tools/import/import_circuit.h"
#include "tools/import/netlist.h"

namespace koru {
namespace {

using Complex = std::complex<double>;

// One element of a generated circuit: R, C, L, V (the input, AC 1), G (a
// VCCS: value x (V(c) - V(d)) from a through the source to b) or E (a VCVS).
struct Part {
    char kind;
    std::string a, b, c, d;
    double value;
};

struct Generated {
    std::vector<Part> parts;
    std::string output;

    std::string netlist() const {
        std::ostringstream out;
        out.precision(17);
        out << "generated\n";
        int k = 0;
        for (const Part& p : parts) {
            out << p.kind << ++k << ' ' << p.a << ' ' << p.b;
            if (p.kind == 'G' || p.kind == 'E') out << ' ' << p.c << ' ' << p.d;
            if (p.kind == 'V') out << " AC 1\n";
            else out << ' ' << p.value << '\n';
        }
        out << ".end\n";
        return out.str();
    }

    // The independent solve: nodal analysis with one extra row per V, L, E.
    Complex response(Complex s) const {
        std::map<std::string, int> index{{"0", -1}};
        int n = 0;
        for (const Part& p : parts)
            for (const std::string* node : {&p.a, &p.b, &p.c, &p.d})
                if (!node->empty() && !index.count(*node)) index[*node] = n++;
        int rows = n;
        for (const Part& p : parts) rows += p.kind == 'V' || p.kind == 'L' || p.kind == 'E';
        Eigen::MatrixXcd y = Eigen::MatrixXcd::Zero(rows, rows);
        Eigen::VectorXcd rhs = Eigen::VectorXcd::Zero(rows);
        auto add = [&](int r, int col, Complex v) {
            if (r >= 0 && col >= 0) y(r, col) += v;
        };
        int extra = n;
        for (const Part& p : parts) {
            const int a = index[p.a], b = index[p.b];
            const int c = p.c.empty() ? -1 : index[p.c], d = p.d.empty() ? -1 : index[p.d];
            auto admittance = [&](Complex v) {
                add(a, a, v);
                add(b, b, v);
                add(a, b, -v);
                add(b, a, -v);
            };
            auto branch = [&](int k) {
                add(a, k, 1);
                add(b, k, -1);
                add(k, a, 1);
                add(k, b, -1);
            };
            switch (p.kind) {
                case 'R': admittance(1 / p.value); break;
                case 'C': admittance(s * p.value); break;
                case 'G':
                    add(a, c, p.value);
                    add(a, d, -p.value);
                    add(b, c, -p.value);
                    add(b, d, p.value);
                    break;
                case 'L':
                    branch(extra);
                    add(extra, extra, -s * p.value);
                    ++extra;
                    break;
                case 'V':
                    branch(extra);
                    rhs(extra) = 1;
                    ++extra;
                    break;
                case 'E':
                    branch(extra);
                    add(extra, c, -p.value);
                    add(extra, d, p.value);
                    ++extra;
                    break;
            }
        }
        const Eigen::VectorXcd x = y.fullPivLu().solve(rhs);
        return x(index[output]);
    }
};

double logUniform(std::mt19937_64& random, double lo, double hi) {
    return std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(random));
}

// The one-pole amplifier of examples/opamp.lib between inp, inn and out,
// its impedances scaled by z.
void onePole(Generated& g, const std::string& name, const std::string& inp, const std::string& inn,
             const std::string& out, double a0, double gbw, double z) {
    const double wp = 2 * std::numbers::pi * gbw / a0;
    const std::string x = name + "x";
    g.parts.push_back({'G', "0", x, inp, inn, wp / z});
    g.parts.push_back({'G', x, "0", x, "0", wp / z});
    g.parts.push_back({'C', x, "0", "", "", 1 / z});
    g.parts.push_back({'E', out, "0", x, "0", a0});
}

// A loop of `stages` inverting stages (a resistor in, a resistor and
// sometimes a capacitor back), each around a one-pole amplifier; the last
// output feeds the first input, the source feeds the first stage too.
Generated randomLoop(unsigned seed, double z, int* stagesOut = nullptr) {
    std::mt19937_64 random(seed);
    const int stages = 1 + static_cast<int>(seed % 6);
    if (stagesOut) *stagesOut = stages;
    Generated g;
    g.parts.push_back({'V', "in", "0", "", "", 1});
    g.parts.push_back({'R', "in", "s1", "", "", z * logUniform(random, 1e3, 1e5)});
    for (int k = 1; k <= stages; ++k) {
        const std::string s = "s" + std::to_string(k), o = "o" + std::to_string(k);
        const std::string previous = "o" + std::to_string(k == 1 ? stages : k - 1);
        g.parts.push_back({'R', previous, s, "", "", z * logUniform(random, 1e3, 1e5)});
        g.parts.push_back({'R', o, s, "", "", z * logUniform(random, 1e3, 1e5)});
        if (random() % 4 != 0) g.parts.push_back({'C', o, s, "", "", logUniform(random, 1e-9, 1e-7) / z});
        onePole(g, "a" + std::to_string(k), "0", s, o, logUniform(random, 1e3, 1e8), logUniform(random, 1e5, 1e10), z);
    }
    g.output = "o" + std::to_string(1 + static_cast<int>(seed / 6 % stages));
    return g;
}

ImportedCircuit importGenerated(const Generated& g, std::optional<double> normalizeHz = std::nullopt) {
    return test::importText(g.netlist(), g.output, normalizeHz);
}

// Each root of `expected` found once in `found`, to `tolerance` of its
// magnitude (`scale` multiplies the found roots first).
void expectSameRoots(const std::vector<Root>& found, const std::vector<Root>& expected, double scale,
                     double tolerance) {
    ASSERT_EQ(found.size(), expected.size());
    std::vector<Complex> left;
    for (const Root& r : found) left.emplace_back(scale * r.re, scale * r.im);
    for (const Root& e : expected) {
        const Complex want(e.re, e.im);
        auto best = std::min_element(left.begin(), left.end(),
                                     [&](Complex a, Complex b) { return std::abs(a - want) < std::abs(b - want); });
        EXPECT_LE(std::abs(*best - want), tolerance * std::abs(want)) << "expected " << want << ", nearest " << *best;
        left.erase(best);
    }
}

// k prod (s - z) / prod (s - p) of the imported function.
Complex factored(const NetworkFunction& nf, Complex s) {
    Complex v = nf.numerator.back();
    for (const Root& z : nf.zeros) v *= s - Complex(z.re, z.im);
    for (const Root& p : nf.poles) v /= s - Complex(p.re, p.im);
    return v;
}

TEST(ActiveCircuits, RandomAmplifierLoopsAgreeWithAnIndependentSolveAtEveryScale) {
    const double w0 = 2 * std::numbers::pi * 1000;
    for (unsigned seed = 1; seed <= 36; ++seed) {
        int stages = 0;
        const Generated base = randomLoop(seed, 1, &stages);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(stages) + " amplifiers");
        const ImportedCircuit reference = importGenerated(base);
        const NetworkFunction& nf = reference.function;
        // Degree: every capacitor of the circuit is a state here.
        int capacitors = 0;
        for (const Part& p : base.parts) capacitors += p.kind == 'C';
        EXPECT_EQ(nf.poles.size() + static_cast<size_t>(reference.cancelledPoles), static_cast<size_t>(capacitors));
        for (const double w : {1.0, 1e3, 1e5, 1e7, 1e9}) {
            for (const Complex s : {Complex(0, w), Complex(-0.3 * w, 0.8 * w)}) {
                const Complex direct = base.response(s);
                EXPECT_LE(std::abs(factored(nf, s) - direct), 1e-9 * std::abs(direct)) << "s = " << s;
            }
        }
        // The same circuit with impedances scaled, and in s / w0.
        for (const double z : {1e-3, 1e3}) {
            const ImportedCircuit scaled = importGenerated(randomLoop(seed, z));
            SCOPED_TRACE("impedances x " + std::to_string(z));
            expectSameRoots(scaled.function.poles, nf.poles, 1, 1e-9);
            expectSameRoots(scaled.function.zeros, nf.zeros, 1, 1e-9);
        }
        const ImportedCircuit normalized = importGenerated(base, 1000);
        SCOPED_TRACE("--normalize 1000");
        expectSameRoots(normalized.function.poles, nf.poles, w0, 1e-9);
        expectSameRoots(normalized.function.zeros, nf.zeros, w0, 1e-9);
    }
}

TEST(ActiveCircuits, RandomAmplifierLoopsAgreeWithNgspice) {
    if (!test::haveNgspice()) GTEST_SKIP() << "ngspice is not installed";
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const Generated g = randomLoop(seed, 1);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Netlist net = parseNetlist(g.netlist(), "generated.cir", "");
        std::string log;
        const auto points = test::runNgspice(test::ngspiceNetlist(net, g.output, "0", 10, 1e9, 5), &log);
        ASSERT_FALSE(points.empty()) << log;
        const NetworkFunction nf = importGenerated(g).function;
        double peak = 0;
        for (const auto& p : points) peak = std::max(peak, std::abs(p.value));
        for (const auto& p : points) {
            if (std::abs(p.value) <= 1e-12 * peak) continue;
            const Complex s(0, 2 * std::numbers::pi * p.hz);
            EXPECT_LE(std::abs(factored(nf, s) - p.value), 1e-9 * std::abs(p.value)) << p.hz << " Hz";
        }
    }
}

// A cascade of Tow-Thomas low-pass sections (a lossy integrator, an
// integrator and a unity-gain inverter in the loop), every amplifier the
// one-pole model with the same A0 and GBW, every inverter of the same
// resistors. H then has a zero of the sections' count at the inverters' own
// pole, and each section a closed-loop pole 1E-8 ... 2E-7 from it: a
// cluster of near-equal poles far above the band, where H is tiny.
Generated towThomasCascade(const std::vector<std::pair<double, double>>& sections, double gbw) {
    constexpr double r = 1e4;
    Generated g;
    g.parts.push_back({'V', "in", "0", "", "", 1});
    std::string input = "in";
    for (size_t k = 0; k < sections.size(); ++k) {
        const auto [hz, q] = sections[k];
        const double c = 1 / (2 * std::numbers::pi * hz * r);
        const std::string t = std::to_string(k + 1), n1 = "n1_" + t, v1 = "v1_" + t, n2 = "n2_" + t,
                          n3 = "n3_" + t, v3 = "v3_" + t, out = "o" + t;
        g.parts.push_back({'R', input, n1, "", "", r});
        g.parts.push_back({'R', n1, v1, "", "", q * r});
        g.parts.push_back({'C', n1, v1, "", "", c});
        onePole(g, "a" + t, "0", n1, v1, 1e5, gbw, 1);
        g.parts.push_back({'R', v1, n2, "", "", r});
        g.parts.push_back({'C', n2, out, "", "", c});
        onePole(g, "b" + t, "0", n2, out, 1e5, gbw, 1);
        g.parts.push_back({'R', out, n3, "", "", r});
        g.parts.push_back({'R', n3, v3, "", "", r});
        onePole(g, "c" + t, "0", n3, v3, 1e5, gbw, 1);
        g.parts.push_back({'R', v3, n1, "", "", r});
        input = out;
    }
    g.output = input;
    return g;
}

struct CascadeCase {
    const char* name;
    std::vector<std::pair<double, double>> sections;  // f0 (Hz) and Q of each
    double gbw;
};

const CascadeCase kCascades[] = {
    {"five sections of a 10th-order Chebyshev, GBW 10 MHz",
     {{304.1, 0.5904}, {523.5, 1.127}, {753.6, 2.044}, {928.4, 3.921}, {1022, 12.52}}, 1e7},
    {"three equal sections, GBW 1 MHz", {{1000, 0.7071}, {1000, 0.7071}, {1000, 0.7071}}, 1e6},
    {"four sections, GBW 10 MHz", {{200, 0.6}, {450, 1.3}, {800, 2.5}, {1500, 6}}, 1e7},
};

TEST(ActiveCircuits, CascadesOfEqualInvertersAgreeWithTheirMatrixAndNgspice) {
    const double w0 = 2 * std::numbers::pi * 1000;
    for (const CascadeCase& c : kCascades) {
        SCOPED_TRACE(c.name);
        const Generated g = towThomasCascade(c.sections, c.gbw);
        for (const std::optional<double> unit : {std::optional<double>(), std::optional<double>(1000)}) {
            SCOPED_TRACE(unit ? "--normalize 1000" : "in rad/s");
            const double scale = unit ? w0 : 1;
            const ImportedCircuit imported = importGenerated(g, unit);
            const NetworkFunction& nf = imported.function;
            EXPECT_EQ(nf.poles.size() + static_cast<size_t>(imported.cancelledPoles), 5 * c.sections.size());
            for (const double hz : {1.0, 300.0, 1e3, 3e3, 1e5, 1e6, 3e7}) {
                for (const Complex s : {Complex(0, 2 * std::numbers::pi * hz), std::polar(2 * std::numbers::pi * hz, 2.0)}) {
                    const Complex direct = g.response(s);
                    EXPECT_LE(std::abs(factored(nf, s / scale) - direct), 1e-8 * std::abs(direct)) << "s = " << s;
                }
            }
        }
        if (!test::haveNgspice()) continue;
        const Netlist net = parseNetlist(g.netlist(), "cascade.cir", "");
        std::string log;
        const auto points = test::runNgspice(test::ngspiceNetlist(net, g.output, "0", 10, 1e8, 10), &log);
        ASSERT_FALSE(points.empty()) << log;
        const NetworkFunction nf = importGenerated(g, 1000).function;
        double peak = 0;
        for (const auto& p : points) peak = std::max(peak, std::abs(p.value));
        for (const auto& p : points) {
            if (std::abs(p.value) <= 1e-12 * peak) continue;
            EXPECT_LE(std::abs(factored(nf, Complex(0, p.hz / 1000)) - p.value), 1e-8 * std::abs(p.value)) << p.hz << " Hz";
        }
    }
}

}  // namespace
}  // namespace koru
