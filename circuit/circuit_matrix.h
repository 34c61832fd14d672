// The circuit's admittance matrix Y(s) = G + s*C as read from MATRIX.DAT
// (or a saved .SNS copy). The working storage of an evaluation lives apart
// (SensitivityWorkspace, adjoint_solution.h), so that one matrix serves
// evaluations at several frequencies at the same time.
//
// File layout (one record per line, the item rules of the data files):
//   n
//   then for each row i = 1 ... n: one line with excitation(i),
//   followed by n lines j = 1 ... n, each "G(i,j),C(i,j)".
//
// Rows and columns are numbered 1 ... n; row and column 0 stand for the
// reference node: they exist so that a stamp entry with index 0 lands
// somewhere harmless, and no computation reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>


namespace koru {

class DosFiles;

struct CircuitMatrix {
    int16_t matrixSize = 0;              // n
    std::vector<float> excitation;       // index 0 ... n
    std::vector<float> conductancePart;  // G, (n+1) x (n+1), row-major
    std::vector<float> capacitancePart;  // C, (n+1) x (n+1), row-major

    // Resizes every array to 0 ... n, all entries 0.
    void resize(int16_t n);

    float& g(int row, int column) { return conductancePart[index(row, column)]; }
    float& c(int row, int column) { return capacitancePart[index(row, column)]; }
    float g(int row, int column) const { return conductancePart[index(row, column)]; }
    float c(int row, int column) const { return capacitancePart[index(row, column)]; }

private:
    size_t index(int row, int column) const {
        return static_cast<size_t>(row) * static_cast<size_t>(matrixSize + 1) +
               static_cast<size_t>(column);
    }
};

// Reads a matrix file into `matrix`, replacing it only when the whole file
// has been read. `fileName` is the name shown in error messages. A size
// below `requiredSize` (the number of distinct circuit nodes, which the
// matrix rows must hold), a negative size, a size the file cannot possibly
// hold, a file shorter than its size announces or an item that is not a
// number is a DataFileError naming the file, the line and the item; the
// matrix is then left as it was.
void readCircuitMatrix(const std::string& bytes, const std::string& fileName,
                       CircuitMatrix& matrix, int requiredSize = 0);
// Reads the file at a DOS-style name through `files`; a missing or
// unreadable file is a DataFileError too.
void readCircuitMatrix(const DosFiles& files, const std::string& dosName,
                       CircuitMatrix& matrix, int requiredSize = 0);

// The file contents for a matrix (lines ended by CR LF).
std::string formatCircuitMatrix(const CircuitMatrix& matrix);
// Writes the matrix to a DOS-style name, replacing the file as a whole (a
// temporary file renamed over it). Returns false with a reason on failure.
bool writeCircuitMatrix(const DosFiles& files, const std::string& dosName,
                        const CircuitMatrix& matrix, std::string* error = nullptr);

}  // namespace koru
