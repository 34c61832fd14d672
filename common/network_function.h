// The network function H(s) = N(s)/D(s) with the element table of its
// circuit, as held in memory and stored in DATAFILE.DAT.
//
// Indexing: lists are 0-based in C++. Element e (1-based in the file and on
// the screens) is elements[e - 1]; zero k is zeros[k - 1]; coefficient k of
// s^k is numerator[k]; block entry i is params[i] (entry 0 exists only in
// memory).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace koru {

struct ElementRecord {
    std::string name;  // first character = element kind (R, L, C, G, V, O, ...)
    float value = 0;
    std::array<int16_t, 4> nodes{};  // node A ... D, 0 = reference node
    std::string code;                // "IDEAL" marks an ideal amplifier
    char kind() const { return name.empty() ? ' ' : name[0]; }
};

struct ParameterBlock {
    std::array<float, 51> entry{};
    float& operator[](int i) { return entry[static_cast<size_t>(i)]; }
    float operator[](int i) const { return entry[static_cast<size_t>(i)]; }
};

struct Root {
    double re = 0;
    double im = 0;
    bool operator==(const Root&) const = default;
};

struct NetworkFunction {
    int16_t elementCount = 0;
    int16_t nodeCount = 0;
    std::vector<ElementRecord> elements;
    std::string title;
    std::string sourceFile;
    ParameterBlock params;
    std::vector<double> numerator;    // n + 1 coefficients, s^0 first
    std::vector<double> denominator;  // m + 1 coefficients
    std::vector<Root> zeros;          // n zeros of N(s)
    std::vector<Root> poles;          // m zeros of D(s)

    // Degrees as the file gives them: entries 8 and 9 rounded to nearest.
    int numeratorDegree() const;
    int denominatorDegree() const;
};

}  // namespace koru
