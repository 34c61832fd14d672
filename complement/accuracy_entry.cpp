/*
 * Turns a typed accuracy into a number, trimming only space characters, and maps 0, also given by
 * a blank entry, to a default-constructed Accuracy.
 */
#include "complement/accuracy_entry.h"

#include "common/number_scan.h"

namespace koru {

std::optional<double> parseAccuracyEntry(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (b == e) return 0.0;

    return parseNumber(text.substr(b, e - b));
}

Accuracy accuracyFromEntry(double entered) {
    if (entered == 0) return Accuracy{};
    return Accuracy{entered};
}

}  // namespace koru
