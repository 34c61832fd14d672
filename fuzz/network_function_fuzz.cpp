// DATAFILE.DAT and the other network-function files (*_AC, *.??C): the
// reader either gives a model or a clear DataFileError, and a model it
// gives is written and read back unchanged (a double quote in a text comes
// back as the apostrophe the writer puts in its place).
#include <cstdint>

#include "common/data_items.h"
#include "common/network_function.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace koru;

// Works on its own copy, so the model that was read keeps its quotes. For example, 5" coil becomes
// 5' coil.
std::string asWritten(std::string text) {
    for (char& c : text)
        if (c == '"') c = '\'';
    return text;
}

// A NaN is unequal to itself, so one that was read counts as a change.
template <typename T>
bool sameNumber(T a, T b) { return a == b; }  // -0 and 0 are the same value

// The order of the arguments matters: a is the model first read, b the one read back. Only a's
// texts go through asWritten, because b's have already been through the writer.
void checkSame(const NetworkFunction& a, const NetworkFunction& b) {
    using fuzz::check;
    check(b.elementCount == a.elementCount, "element count changed");
    check(b.nodeCount == a.nodeCount, "node count changed");
    // This looks at a alone: the stored count must match its list before the two lists are
    // compared.
    check(a.elements.size() == static_cast<size_t>(a.elementCount), "element list and count disagree");
    // Must come before the loop, which indexes b.elements up to a's length; a mismatch aborts
    // here.
    check(b.elements.size() == a.elements.size(), "element list length changed");
    for (size_t e = 0; e < a.elements.size(); ++e) {
        const ElementRecord& x = a.elements[e];
        const ElementRecord& y = b.elements[e];
        check(y.name == asWritten(x.name), "element name changed");
        check(sameNumber(y.value, x.value), "element value changed");
        check(y.nodes == x.nodes, "element nodes changed");
        check(y.code == asWritten(x.code), "element code changed");
    }
    check(b.title == asWritten(a.title), "title changed");
    check(b.sourceFile == asWritten(a.sourceFile), "file name changed");
    // Both ends of the range are included; entries outside it are not compared.
    for (int i = kFirstStoredEntry; i <= kLastStoredEntry; ++i) check(sameNumber(b.params[i], a.params[i]), "block entry changed");
    check(b.numerator == a.numerator, "numerator changed");
    check(b.denominator == a.denominator, "denominator changed");
    check(b.zeros == a.zeros, "zeros changed");
    check(b.poles == a.poles, "poles changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::bytesOf(data, size);
    NetworkFunction model;
    try {
        model = readNetworkFunction(bytes, "DATAFILE.DAT");
    } catch (const DataFileError& e) {
        fuzz::checkClearError(e, "DATAFILE.DAT");
        return 0;
    }
    // A polynomial of degree n has n + 1 coefficients, so degree 2 needs a list of 3.
    fuzz::check(model.numerator.size() == static_cast<size_t>(model.numeratorDegree()) + 1,
                "numerator length disagrees with entry 8");
    fuzz::check(model.denominator.size() == static_cast<size_t>(model.denominatorDegree()) + 1,
                "denominator length disagrees with entry 9");
    std::string written;
    try {
        written = writeNetworkFunction(model);
    } catch (const DataFileError& e) {
        // The reader may refuse raw input, but once it has accepted a model, a refusal by the
        // writer is a finding.
        fuzz::finding(std::string("a model that was read cannot be written: ") + e.what());
    }
    NetworkFunction again;
    try {
        again = readNetworkFunction(written, "DATAFILE.DAT");
    } catch (const DataFileError& e) {
        // finding does not return, so again is always filled when checkSame runs.
        fuzz::finding(std::string("a written file does not read back: ") + e.what());
    }
    checkSame(model, again);
    // Comparing bytes can also show a difference that checkSame lets pass, such as the sign of a
    // zero.
    fuzz::check(writeNetworkFunction(again) == written, "writing is not stable");
    return 0;
}
