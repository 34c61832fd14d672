/*
 * Converts a network function between its text file and memory, and prepares the model that dualfn
 * writes back. Reader and writer walk the same sequence of records, so a change of layout in one
 * needs the same change in the other. Block entries 8 and 9 tie the parts together: they fix how
 * many coefficients and roots follow, so the reader must have the block before the lists, and the
 * writer refuses lists that disagree with them. Bad content is reported as a DataFileError, which
 * the path version of the writer turns into false and a message.
 */
#include "common/network_function.h"
#include "platform/printable.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/data_items.h"
#include "common/nearest_integer.h"
#include "common/number_format.h"
#include "platform/dos_files.h"

namespace koru {
namespace {

constexpr int kBlockEntries = kLastStoredEntry;  // entries 1 ... 50 are in the file

// A degree entry as a count: -1 for a value that is not a number.
int roundDegree(float entry) { return std::isnan(entry) ? -1 : roundToInt16(entry); }

// Where an item was read, for a message about it after later reads.
struct ItemPosition {
    int line = 0;
    int item = 0;
};

ItemPosition here(const ItemReader& r) { return {r.line(), r.item()}; }

// Checks a degree from the block: a number from 0 up to the 16-bit limit.
// Larger counts need no check of their own: the lists grow only as their
// items are read, so a count the file cannot satisfy ends in "ended early".
void checkDegree(const ItemReader& r, ItemPosition at, int entry, float value, const char* what) {
    // Tests the value as read, not the result of roundDegree, which clamps: 40000 would come back
    // as 32767 and pass. Rounding is halves to even in the default mode, so -0.5 counts as 0 while
    // 32767.5 becomes 32768 and is refused.
    const char* problem = nullptr;
    if (std::isnan(value) || std::nearbyint(value) < 0) problem = ": a degree must be 0 or more";
    else if (std::nearbyint(value) > 32767) problem = ": a degree must be at most 32767";
    if (problem) {
        r.failAt(at.line, at.item,
                 "entry " + std::to_string(entry) + " (the " + what + ") is " + plainSingle(value) +
                     problem);
    }
}

[[noreturn]] void refuse(const std::string& what) { throw DataFileError(what); }

void requireFinite(double value, const std::string& what) {
    if (!std::isfinite(value)) refuse(what + " is " + plainDouble(value) + ", which the file cannot hold");
}

}  // namespace

// Worked out from the block on every call, not stored, so a change to entry 8 or 9 takes effect at
// once. An entry of 2.5 gives 2 and one of 3.5 gives 4.
int NetworkFunction::numeratorDegree() const { return roundDegree(params[BlockEntry::NumeratorDegree]); }
int NetworkFunction::denominatorDegree() const { return roundDegree(params[BlockEntry::DenominatorDegree]); }

NetworkFunction readNetworkFunction(std::string_view bytes, const std::string& fileLabel) {
    ItemReader r{std::string(bytes), fileLabel};
    NetworkFunction f;

    // Line 1, the element records, the title line, the block and at least
    // one coefficient line for each polynomial.
    r.expectLines(1 + 1 + kBlockEntries + 2, true);
    const int16_t elementCount = r.readInteger();
    // Kept because the node count is read before the element count is checked, and the message
    // must point at the earlier item.
    const ItemPosition elementCountAt = here(r);
    const int16_t nodeCount = r.readInteger();
    if (elementCount < 0) {
        r.failAt(elementCountAt.line, elementCountAt.item,
                 "the element count " + std::to_string(elementCount) + " is negative");
    }
    if (nodeCount < 0) r.fail("the node count " + std::to_string(nodeCount) + " is negative");
    f.elementCount = elementCount;
    f.nodeCount = nodeCount;

    for (int e = 0; e < elementCount; ++e) {
        // The lines still due, this one included: with three elements the first pass asks for 3 +
        // 1 + 50 + 2 = 56 and the last for 54. The flag is passed as long as the degrees are
        // unknown and the count is only a minimum.
        r.expectLines((elementCount - e) + 1 + kBlockEntries + 2, true);
        ElementRecord el;
        el.name = r.readText();
        el.value = r.readSingle();
        for (auto& node : el.nodes) node = r.readInteger();
        el.code = r.readText();
        f.elements.push_back(std::move(el));
    }

    r.expectLines(1 + kBlockEntries + 2, true);
    f.title = r.readText();
    f.sourceFile = r.readText();

    // One slot more than there are entries, so the index is the entry number itself; slot 0 stays
    // unused.
    ItemPosition entryAt[kBlockEntries + 1];
    for (int i = kFirstStoredEntry; i <= kBlockEntries; ++i) {
        r.expectLines((kBlockEntries - i + 1) + 2, true);
        f.params[i] = r.readSingle();
        entryAt[i] = here(r);
    }

    const int n = f.numeratorDegree();
    const int m = f.denominatorDegree();
    // The checks wait until the whole block is read, so they use the saved positions; the reader
    // itself stands at entry 50 by now. They must come before the lists, whose lengths depend on n
    // and m.
    checkDegree(r, entryAt[int(BlockEntry::NumeratorDegree)], int(BlockEntry::NumeratorDegree), f.params[BlockEntry::NumeratorDegree], "numerator degree");
    checkDegree(r, entryAt[int(BlockEntry::DenominatorDegree)], int(BlockEntry::DenominatorDegree), f.params[BlockEntry::DenominatorDegree], "denominator degree");
    r.setEndedEarlyNote("(entries 8 and 9 give the degrees " + std::to_string(n) + " and " +
                        std::to_string(m) + ")");

    // The sum of (n + 1) + (m + 1) coefficients, n zeros and m poles. For n = 2 and m = 3 that is
    // 3 + 4 + 2 + 3 = 12 lines, the same as 2 * 5 + 2.
    long long linesLeft = 2LL * (n + m) + 2;
    auto readCoefficients = [&](std::vector<double>& list, int degree) {
        for (int k = 0; k <= degree; ++k) {
            // One counter runs through all four lists. It is lowered after its value is passed, so
            // the line about to be read is still counted.
            r.expectLines(linesLeft--);
            list.push_back(r.readDouble());
        }
    };
    auto readRoots = [&](std::vector<Root>& list, int count) {
        for (int k = 0; k < count; ++k) {
            r.expectLines(linesLeft--);
            Root root;
            root.re = r.readDouble();
            root.im = r.readDouble();
            list.push_back(root);
        }
    };
    readCoefficients(f.numerator, n);
    readCoefficients(f.denominator, m);
    readRoots(f.zeros, n);
    readRoots(f.poles, m);
    return f;
}

NetworkFunction readNetworkFunction(const DosFiles& files, const std::string& dosPath) {
    std::string why;
    std::optional<std::string> bytes = files.read(dosPath, &why);
    if (!bytes) {
        // Asked only after the read has failed, to tell a missing file, reported with the resolved
        // path, from one that exists but cannot be read.
        if (!files.exists(dosPath)) {
            throw DataFileError(shortItem(dosPath) + " was not found (looked for " +
                                shortItem(files.resolve(dosPath).string()) + ")");
        }
        throw DataFileError(shortItem(dosPath) + " could not be read: " + why);
    }
    return readNetworkFunction(*bytes, dosPath);
}

std::string writeNetworkFunction(const NetworkFunction& f) {
    const int n = f.numeratorDegree();
    const int m = f.denominatorDegree();
    if (n < 0 || m < 0) {
        refuse("the degrees in entries 8 and 9 (" + plainSingle(f.params[BlockEntry::NumeratorDegree]) + ", " +
               plainSingle(f.params[BlockEntry::DenominatorDegree]) + ") must be 0 or more");
    }
    auto requireCount = [](size_t have, int want, const char* what, const char* entry) {
        // The cast needs a want of 0 or more, which the degree test above ensures; a -1 would turn
        // into a huge count.
        if (have != static_cast<size_t>(want)) {
            refuse("entry " + std::string(entry) + " asks for " + std::to_string(want) + " " +
                   what + " but the model holds " + std::to_string(have));
        }
    };
    // A polynomial of degree 3 has four coefficients but three roots, hence the + 1 for the
    // coefficient lists only.
    requireCount(f.numerator.size(), n + 1, "numerator coefficients", "8");
    requireCount(f.zeros.size(), n, "zeros", "8");
    requireCount(f.denominator.size(), m + 1, "denominator coefficients", "9");
    requireCount(f.poles.size(), m, "poles", "9");
    // The reader takes this count as a 16-bit integer, so a larger table could not be read back.
    if (f.elements.size() > 32767) refuse("the element table has more than 32767 records");

    for (size_t e = 0; e < f.elements.size(); ++e) {
        requireFinite(f.elements[e].value, "the value of element " + std::to_string(e + 1));
    }
    for (int i = kFirstStoredEntry; i <= kBlockEntries; ++i) requireFinite(f.params[i], "entry " + std::to_string(i));
    // Coefficients are named in messages by their power of s, from 0; elements and roots are
    // numbered from 1.
    for (size_t k = 0; k < f.numerator.size(); ++k) {
        requireFinite(f.numerator[k], "numerator coefficient " + std::to_string(k));
    }
    for (size_t k = 0; k < f.denominator.size(); ++k) {
        requireFinite(f.denominator[k], "denominator coefficient " + std::to_string(k));
    }
    for (size_t k = 0; k < f.zeros.size(); ++k) {
        requireFinite(f.zeros[k].re, "zero " + std::to_string(k + 1));
        requireFinite(f.zeros[k].im, "zero " + std::to_string(k + 1));
    }
    for (size_t k = 0; k < f.poles.size(); ++k) {
        requireFinite(f.poles[k].re, "pole " + std::to_string(k + 1));
        requireFinite(f.poles[k].im, "pole " + std::to_string(k + 1));
    }

    // Output starts only after all the checks, so a refused model yields no partial text.
    ItemWriter w;
    w.writeInteger(static_cast<long>(f.elements.size()));
    w.writeInteger(f.nodeCount);
    w.endLine();
    for (const ElementRecord& el : f.elements) {
        w.writeText(el.name);
        w.writeSingle(el.value);
        for (int16_t node : el.nodes) w.writeInteger(node);
        w.writeText(el.code);
        w.endLine();
    }
    w.writeText(f.title);
    w.writeText(f.sourceFile);
    w.endLine();
    for (int i = kFirstStoredEntry; i <= kBlockEntries; ++i) {
        w.writeSingle(f.params[i]);
        w.endLine();
    }
    for (double c : f.numerator) {
        w.writeDouble(c);
        w.endLine();
    }
    for (double c : f.denominator) {
        w.writeDouble(c);
        w.endLine();
    }
    // Zeros go before poles, the order in which the reader takes them; swapped, they would be read
    // back as each other whenever n equals m.
    for (const std::vector<Root>* roots : {&f.zeros, &f.poles}) {
        for (const Root& p : *roots) {
            w.writeDouble(p.re);
            w.writeDouble(p.im);
            w.endLine();
        }
    }
    return w.bytes();
}

bool writeNetworkFunction(const DosFiles& files, const std::string& dosPath,
                          const NetworkFunction& model, std::string* error) {
    std::string bytes;
    // The bytes are completed before the file is touched, so a refused model never reaches
    // writeAtomic. Only DataFileError is turned into a return value; other exceptions pass through
    // to the caller.
    try {
        bytes = writeNetworkFunction(model);
    } catch (const DataFileError& e) {
        if (error) *error = dosPath + " was not written: " + e.what();
        return false;
    }
    std::string reason;
    if (!files.writeAtomic(dosPath, bytes, &reason)) {
        if (error) {
            *error = dosPath + " was not written: " +
                     (reason.empty() ? "write failed" : files.writeFailureReason(dosPath, reason));
        }
        return false;
    }
    return true;
}

NetworkFunction writeBackDualfn(const NetworkFunction& model,
                                const std::vector<double>& newNumerator,
                                const std::vector<Root>& newZeros) {
    NetworkFunction out;
    out.elementCount = 0;
    out.nodeCount = 0;
    out.title = model.title;
    out.sourceFile = model.sourceFile;
    // The block is copied whole before single entries are replaced below; copying it later would
    // undo them.
    out.params = model.params;
    const int readN = model.numeratorDegree();
    const int readM = model.denominatorDegree();
    // Four coefficients give degree 3. An empty list counts as degree 0 and is stored below as the
    // single coefficient 0, so the list length still matches entry 8.
    const int newN = newNumerator.empty() ? 0 : static_cast<int>(newNumerator.size()) - 1;
    out.params[BlockEntry::ComplementWritten] = 1;
    out.params[BlockEntry::NormalizingFrequency] = 1;
    // Uses the degrees of the model as read, not newN, so entry 6 can differ from the larger of
    // entries 8 and 9 written here.
    out.params[BlockEntry::FunctionDegree] = static_cast<float>(std::max(readN, readM));
    out.params[BlockEntry::NumeratorDegree] = static_cast<float>(newN);
    out.params[BlockEntry::DenominatorDegree] = static_cast<float>(readM);
    out.numerator = newNumerator.empty() ? std::vector<double>{0.0} : newNumerator;
    out.denominator = model.denominator;
    // Taken unchecked; writeNetworkFunction later refuses the model unless there are exactly newN
    // zeros.
    out.zeros = newZeros;
    out.poles = model.poles;
    return out;
}

}  // namespace koru
