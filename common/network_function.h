// The network function H(s) = N(s)/D(s) with the element table of its
// circuit, as held in memory and stored in DATAFILE.DAT.
//
// Indexing: lists are 0-based in C++. Element e (1-based in the file and on
// the screens) is elements[e - 1]; zero k is zeros[k - 1]; coefficient k of
// s^k is numerator[k]; block entry i is params[i] (entry 0 exists only in
// memory), named in common/parameter_block.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/parameter_block.h"

namespace koru {

struct ElementRecord {
    std::string name;  // first character = element kind (R, L, C, G, V, O, ...)
    float value = 0;
    std::array<int16_t, 4> nodes{};  // node A ... D, 0 = reference node
    std::string code;                // "IDEAL" marks an ideal amplifier
    char kind() const { return name.empty() ? ' ' : name[0]; }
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

    // Degrees as the file gives them: entries 8 and 9 rounded to nearest
    // (halves to even). An entry that is not a number gives -1; one beyond
    // the 16-bit range is clamped to it.
    int numeratorDegree() const;
    int denominatorDegree() const;
};

class DosFiles;  // platform/dos_files.h

// ---- the file ------------------------------------------------------------
//
// Layout, one record per line, every line ended by CR LF:
//   elementCount, nodeCount
//   elementCount element records: name, value, node A, B, C, D, code
//   title, sourceFile
//   50 lines: block entries 1 ... 50
//   n + 1 numerator and m + 1 denominator coefficients, s^0 first
//   n zeros and m poles: real part, imaginary part
// with n and m the block entries 8 and 9 just read. Items are read and
// written by the rules of common/data_items.h; text after the last pole is
// ignored.
//
// The counts are taken as the file gives them, but a file that cannot be
// what its counts say is refused with a DataFileError naming the file, the
// line and the item: a negative element count, node count or degree, a
// degree beyond 32767, a file that ends before its counts are satisfied
// ("ended early: 12 more lines were expected", with the degrees once they
// are known), a non-numeric item where a number is due. Lists grow only as
// their items are read, so no count makes a large allocation.

// Reads a network function from the bytes of a file; `fileLabel` names the
// file in messages. Throws DataFileError.
NetworkFunction readNetworkFunction(std::string_view bytes, const std::string& fileLabel);

// Reads the file at a DOS-style path ("DATAFILE.DAT", "C:\WORK\X.??C").
// A missing or unreadable file is a DataFileError too.
NetworkFunction readNetworkFunction(const DosFiles& files, const std::string& dosPath);

// The bytes of the file for `model`. Line 1 gives the number of element
// records in `elements` (elementCount is not consulted). Throws
// DataFileError (without a file name) when the model cannot be written so
// that it reads back: list lengths that disagree with the degrees in entries
// 8 and 9, or a number that is not finite.
std::string writeNetworkFunction(const NetworkFunction& model);

// Replaces the file at a DOS-style path atomically. On failure returns false
// and sets `error` to a sentence naming the file and the reason; the old
// file is then left whole.
bool writeNetworkFunction(const DosFiles& files, const std::string& dosPath,
                          const NetworkFunction& model, std::string* error = nullptr);

// ---- write-back preparations ----------------------------------------------
//
// tolscan and loopcheck store their settings into the block entries
// themselves (tolscan 28 ... 31 and 11, loopcheck 24 ... 27, 32, 33 and 11)
// and write the whole model.

// The model dualfn writes after computing a complementary function: no
// element records (line 1 is "0,0"), title and file name as read, entry
// 50 = 1, entry 2 = 1, entry 6 = the larger of the degrees read (entries 8
// and 9 of `model`), entry 8 = the new numerator's degree, entry 9 = m; the
// new numerator, the denominator as read, the zeros of the new numerator
// (`newZeros`, one per degree) and the poles as read.
NetworkFunction writeBackDualfn(const NetworkFunction& model,
                                const std::vector<double>& newNumerator,
                                const std::vector<Root>& newZeros);

}  // namespace koru
