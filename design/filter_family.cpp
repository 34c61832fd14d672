/*
 * Linear scans of the constant tables give a family or type by value or name; an unknown name
 * gives nullopt.
 */
#include "design/filter_family.h"

namespace koru::design {

const FamilyInfo& familyInfo(Family f) {
    for (const FamilyInfo& info : kFamilies)
        if (info.family == f) return info;
    return kFamilies[0];
}

std::optional<Family> familyNamed(std::string_view name) {
    for (const FamilyInfo& info : kFamilies)
        if (info.name == name) return info.family;
    return std::nullopt;
}

// The enumerator is the index, so kTypeNames must keep the order of FilterType.
std::string_view typeName(FilterType t) { return kTypeNames[static_cast<int>(t)]; }

std::optional<FilterType> typeNamed(std::string_view name) {
    for (int i = 0; i < 4; ++i)
        if (kTypeNames[i] == name) return static_cast<FilterType>(i);
    return std::nullopt;
}

}  // namespace koru::design
