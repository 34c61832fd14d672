// The parameter block of a network function: 51 single-precision entries.
// Entries 1 ... 50 are stored in DATAFILE.DAT, one per line after the title
// line; entry 0 exists only in memory. Entries that no program interprets
// are carried through a read and a write unchanged.
//
// BlockEntry names every entry the suite interprets by its number in the
// file; use params[BlockEntry::X], never a bare number.
#pragma once

#include <array>
#include <cstddef>

namespace koru {

enum class BlockEntry : int {
    GridFlag = 0,              // in memory only: loopcheck's plot shows its grid
    FrequencyMode = 1,         // 1 = entry 2 is a physical frequency in hertz
    NormalizingFrequency = 2,  // hertz
    SensitivityFactor = 3,     // tolscan multiplies every sensitivity by it
    OutputNodePlus = 4,        // "Output nodes", in the file's node numbering
    OutputNodeMinus = 5,
    FunctionDegree = 6,        // "Function Degree"
    NumeratorDegree = 8,       // n
    DenominatorDegree = 9,     // m
    ProgramFlag = 11,          // written by the programs, read by none
    // The sweep settings each program keeps between runs (0 = never set).
    LoopcheckLinearScale = 24,  // non-zero = linear, 0 = logarithmic
    LoopcheckLowerFrequency = 25,
    LoopcheckUpperFrequency = 26,
    LoopcheckPointCount = 27,
    TolscanUpperFrequency = 28,  // upper before lower, as stored
    TolscanLowerFrequency = 29,
    TolscanPointCount = 30,
    TolscanLinearScale = 31,
    LoopcheckXAxisScale = 32,
    LoopcheckYAxisScale = 33,
    ComplementWritten = 50,  // dualfn wrote a complementary function
};

inline constexpr int kFirstStoredEntry = 1;
inline constexpr int kLastStoredEntry = 50;

struct ParameterBlock {
    std::array<float, 51> entry{};
    float& operator[](BlockEntry e) { return entry[static_cast<size_t>(e)]; }
    float operator[](BlockEntry e) const { return entry[static_cast<size_t>(e)]; }
    // By number, for walking the stored entries 1 ... 50.
    float& operator[](int i) { return entry[static_cast<size_t>(i)]; }
    float operator[](int i) const { return entry[static_cast<size_t>(i)]; }
};

}  // namespace koru
