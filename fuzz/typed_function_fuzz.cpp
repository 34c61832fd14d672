// koru-import's typed functions: an expression in s, a coefficient list or
// a root list is expanded into a model, or refused with an TypedFunctionError
// whose place lies in the text; the caret form is two lines of printable
// characters; a model is written and read back by the suite's reader.
#include <cstdint>

#include "common/data_items.h"
#include "common/network_function.h"
#include "fuzz/fuzz_support.h"
#include "rational/function_input.h"
#include "rational/rational_expression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace koru;
    if (size == 0 || size > 4096) return 0;
    // The first byte picks the form and the normalization.
    const uint8_t pick = data[0];
    const std::string_view text = fuzz::bytesOf(data + 1, size - 1);
    RationalFunction f;
    try {
        switch (pick % 3) {
            case 0: f = parseRationalExpression(text); break;
            case 1:
                f.numerator = parseCoefficientList(text);
                f.denominator = {1.0, 1.0};
                break;
            default: f = functionFromRoots(parseRootList(text), {{-1.0, 0.0}}, 2.0); break;
        }
    } catch (const TypedFunctionError& e) {
        fuzz::check(e.position <= text.size(), "a place beyond the text");
        const std::string shown = showExpressionError("koru-import: ", "--tf", text, e);
        const size_t lineEnd = shown.find('\n');
        fuzz::check(lineEnd != std::string::npos && shown.find('\n', lineEnd + 1) == std::string::npos,
                    "not two lines: " + shown);
        for (char c : shown)
            fuzz::check(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F),
                        "a control character in: " + shown);
        return 0;
    }
    // Roots of degrees in the hundreds take minutes in the sanitizer build
    // (milliseconds in the normal one): those inputs are left out.
    if (f.numerator.size() + f.denominator.size() > 64) return 0;
    NetworkFunction nf;
    try {
        nf = typedNetworkFunction(f, "typed", (pick & 0x08) ? std::optional<double>(1000.0) : std::nullopt);
    } catch (const TypedFunctionError&) {
        return 0;
    }
    const std::string bytes = writeNetworkFunction(nf);
    NetworkFunction back;
    try {
        back = readNetworkFunction(bytes, "DATAFILE.DAT");
    } catch (const FatalError& e) {
        fuzz::finding(std::string("a typed function written unreadable: ") + e.what());
    }
    fuzz::check(back.numerator.size() == nf.numerator.size() && back.poles.size() == nf.poles.size(),
                "a typed function read back with other degrees");
    return 0;
}
