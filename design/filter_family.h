// The approximations and the kinds of filter the designer makes, with their
// names as the command line and the outputs write them.
#pragma once

#include <optional>
#include <string_view>

namespace koru::design {

enum class Family { butterworth, chebyshev, inverseChebyshev, elliptic, bessel };
enum class FilterType { lowpass, highpass, bandpass, bandstop };

struct FamilyInfo {
    Family family;
    std::string_view name;  // "inverse-chebyshev"
    bool allPole;           // no finite zeros in the prototype
    // Where the prototype's edge (s = j1) lies: "-3 dB", "end of the ripple
    // band", "start of the stopband".
    std::string_view edge;
};

inline constexpr FamilyInfo kFamilies[] = {
    {Family::butterworth, "butterworth", true, "-3 dB"},
    {Family::chebyshev, "chebyshev", true, "end of the passband ripple"},
    {Family::inverseChebyshev, "inverse-chebyshev", false, "start of the stopband"},
    {Family::elliptic, "elliptic", false, "end of the passband ripple"},
    {Family::bessel, "bessel", true, "-3 dB (normalized for magnitude)"},
};

inline constexpr std::string_view kTypeNames[] = {"lowpass", "highpass", "bandpass", "bandstop"};

const FamilyInfo& familyInfo(Family f);
std::optional<Family> familyNamed(std::string_view name);
std::string_view typeName(FilterType t);
std::optional<FilterType> typeNamed(std::string_view name);
inline bool isBand(FilterType t) { return t == FilterType::bandpass || t == FilterType::bandstop; }

// The largest order the designer makes (of the lowpass prototype).
inline constexpr int kMaxOrder = 20;

}  // namespace koru::design
