/*
 * Converts a circuit matrix to and from a text file: the size, then for each row its excitation
 * followed by one pair of G and C values per column. Reader and writer must keep the same item
 * order and line layout. Reading fills a local matrix and hands it over only after the last item,
 * so the caller's matrix is untouched until then.
 */
#include "circuit/circuit_matrix.h"
#include "platform/printable.h"

#include <string>
#include <utility>

#include "common/data_items.h"
#include "platform/dos_files.h"

namespace koru {

void CircuitMatrix::resize(int16_t n) {
    matrixSize = n < 0 ? int16_t{0} : n;
    // Indices run from 1, so each side has one extra place; size 0 still allocates one element.
    const auto length = static_cast<size_t>(matrixSize) + 1;
    excitation.assign(length, 0.0f);
    conductancePart.assign(length * length, 0.0f);
    capacitancePart.assign(length * length, 0.0f);
}

void readCircuitMatrix(const std::string& bytes, const std::string& fileName,
                       CircuitMatrix& matrix, int requiredSize) {
    ItemReader in(bytes, fileName);
    in.expectLines(1);
    const int16_t n = in.readInteger();
    if (n < 0) in.fail("the matrix size must not be negative, found " + std::to_string(n));
    if (n < requiredSize) {
        in.fail("a matrix of size " + std::to_string(n) + " cannot hold the " +
                std::to_string(requiredSize) + " nodes of the element table");
    }
    // n excitation entries and n * n pairs; every item but the last takes at
    // least two bytes with its separator.
    const long long items = static_cast<long long>(n) + 2LL * n * n;
    // Checked before resize, so that a false size in a short file does not allocate a huge matrix.
    // Size 2 needs 2 + 8 = 10 items, at least 19 bytes. The test for items > 0 keeps size 0 from
    // turning -1 into a huge unsigned number.
    if (items > 0 && static_cast<unsigned long long>(2 * items - 1) > bytes.size()) {
        in.fail("a matrix of size " + std::to_string(n) + " needs " + std::to_string(items) +
                " more numbers, more than the file can hold");
    }

    CircuitMatrix read;
    read.resize(n);
    for (int i = 1; i <= n; ++i) {
        // Counts the lines still due, this one included: n + 1 for each remaining row. With n = 2
        // that is 6 at the first row and 3 at the second.
        in.expectLines(static_cast<long long>(n - i + 1) * (n + 1));
        read.excitation[static_cast<size_t>(i)] = in.readSingle();
        for (int j = 1; j <= n; ++j) {
            if (in.readZeroPair()) continue;  // the matrix is made 0
            // The rows after this one plus the pairs left in it: for n = 2 at (1, 1), 3 + 2 = 5.
            in.expectLines(static_cast<long long>(n - i) * (n + 1) + (n - j + 1));
            read.g(i, j) = in.readSingle();
            read.c(i, j) = in.readSingle();
        }
    }
    matrix = std::move(read);
}

void readCircuitMatrix(const DosFiles& files, const std::string& dosName,
                       CircuitMatrix& matrix, int requiredSize) {
    std::string why;
    const auto bytes = files.read(dosName, &why);
    if (!bytes) throw DataFileError(shortItem(dosName) + ": the file cannot be read: " + why);
    readCircuitMatrix(*bytes, dosName, matrix, requiredSize);
}

std::string formatCircuitMatrix(const CircuitMatrix& matrix) {
    ItemWriter out;
    const int n = matrix.matrixSize;
    out.writeInteger(n);
    out.endLine();
    for (int i = 1; i <= n; ++i) {
        out.writeSingle(matrix.excitation[static_cast<size_t>(i)]);
        out.endLine();
        for (int j = 1; j <= n; ++j) {
            out.writeSingle(matrix.g(i, j));
            out.writeSingle(matrix.c(i, j));
            out.endLine();
        }
    }
    return out.bytes();
}

bool writeCircuitMatrix(const DosFiles& files, const std::string& dosName,
                        const CircuitMatrix& matrix, std::string* error) {
    return files.writeAtomic(dosName, formatCircuitMatrix(matrix), error);
}

}  // namespace koru
