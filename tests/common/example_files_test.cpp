// The data files in examples/ are written by the writers of common/ from
// the models below. To make them again after a change of the model or the
// writer: KORU_UPDATE_EXAMPLES=1 test_common --gtest_filter='ExampleFiles.*'
#include <complex>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/network_function.h"
#include "common/settings.h"

namespace koru {
namespace {

// Third-order Butterworth low-pass 1/(s^3 + 2s^2 + 2s + 1), normalized to
// 1 rad/s and 1 ohm, as a singly terminated LC ladder: source V1 at node 1,
// R1 from 1 to 2, C1 from 2 to ground, L1 from 2 to 3, C2 from 3 to ground,
// output at node 3 (open). Its transfer function is
// 1 / (1 + s(C1 + C2)R1 + s^2 L1 C2 + s^3 R1 L1 C1 C2).
NetworkFunction butterworthLowPass() {
    NetworkFunction f;
    f.elementCount = 5;
    f.nodeCount = 3;
    f.elements = {
        {"V1", 1.0f, {1, 0, 0, 0}, ""},
        {"R1", 1.0f, {1, 2, 0, 0}, ""},
        {"C1", 0.5f, {2, 0, 0, 0}, ""},
        {"L1", 4.0f / 3.0f, {2, 3, 0, 0}, ""},
        {"C2", 1.5f, {3, 0, 0, 0}, ""},
    };
    f.title = "BUTTERWORTH LOW PASS, 3RD ORDER";
    f.sourceFile = "BUTTER3.CIR";
    f.params[BlockEntry::FrequencyMode] = 1;     // frequencies as multiples of entry 2, in hertz
    f.params[BlockEntry::NormalizingFrequency] = 1000;  // normalizing frequency 1 kHz
    f.params[BlockEntry::SensitivityFactor] = 1;     // sensitivity factor
    f.params[BlockEntry::OutputNodePlus] = 3;     // output node pair 3 - 0
    f.params[BlockEntry::OutputNodeMinus] = 0;
    f.params[BlockEntry::FunctionDegree] = 3;     // function degree
    f.params[BlockEntry::NumeratorDegree] = 0;     // numerator degree
    f.params[BlockEntry::DenominatorDegree] = 3;     // denominator degree
    f.numerator = {1};
    f.denominator = {1, 2, 2, 1};
    f.poles = {{-1, 0}, {-0.5, 0.8660254037844386}, {-0.5, -0.8660254037844386}};
    return f;
}

std::string examplePath(const std::string& name) { return std::string(KORU_EXAMPLES) + "/" + name; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void expectExample(const std::string& name, const std::string& bytes) {
    const std::string path = examplePath(name);
    if (std::getenv("KORU_UPDATE_EXAMPLES")) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    EXPECT_EQ(readFile(path), bytes) << path << " differs from what the writer makes";
}

TEST(ExampleFiles, DataFileIsTheButterworthLowPass) {
    const NetworkFunction f = butterworthLowPass();
    // The element values give the coefficients.
    const double r = f.elements[1].value, c1 = f.elements[2].value, l = f.elements[3].value,
                 c2 = f.elements[4].value;
    const double fromElements[] = {1, (c1 + c2) * r, l * c2, r * l * c1 * c2};
    for (int k = 0; k <= 3; ++k) EXPECT_NEAR(fromElements[k], f.denominator[static_cast<size_t>(k)], 1e-6);
    // The poles are the zeros of the denominator.
    for (const Root& p : f.poles) {
        const std::complex<double> s(p.re, p.im);
        const std::complex<double> d = 1.0 + s * (2.0 + s * (2.0 + s));
        EXPECT_LT(std::abs(d), 1e-15);
    }
    expectExample("DATAFILE.DAT", writeNetworkFunction(f));
}

TEST(ExampleFiles, SettingsFileIsCgaWithTheCurrentDirectory) {
    expectExample("CARD____.DAT", displaySettingsBytes(DisplaySettings{}));
}

}  // namespace
}  // namespace koru
