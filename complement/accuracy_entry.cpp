#include "complement/accuracy_entry.h"

#include "common/number_scan.h"

namespace koru {

std::optional<double> parseAccuracyEntry(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (b == e) return 0.0;

    const std::string_view entry = text.substr(b, e - b);
    const std::optional<ScannedNumber> n = scanNumber(entry, DataItemsSyntax);
    if (!n || n->length != entry.size()) return std::nullopt;
    double value = 0;
    if (decimalValue(n->decimal, value) == Conversion::Overflow) return std::nullopt;
    return value;
}

double accuracyFromEntry(double entered, double defaultValue) {
    return entered == 0 ? defaultValue : entered;
}

}  // namespace koru
