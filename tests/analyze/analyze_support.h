// Runs of koru-analyze for the tests, and readers of its output that are
// not ours: JSON through nlohmann::json, CSV through python3's csv module.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "common/network_function.h"

namespace koru::test {

struct AnalyzeRun {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the koru-analyze program of the build folder with these arguments
// (each quoted for the shell) in folder `dir` ("" = the current folder).
AnalyzeRun runAnalyzeProgram(const std::vector<std::string>& arguments, const std::string& dir = "");

// The JSON document of a run; fails the test when it does not parse.
nlohmann::json parseJson(const std::string& text);

// The records of a CSV text as python3's csv.reader sees them (header row
// first), each field a string.
std::vector<std::vector<std::string>> readCsv(const std::string& text);

// A CSV table by column: the header row's names (the part before " (unit)")
// to the fields of each record.
struct CsvColumns {
    std::vector<std::string> names;  // as in the header, units included
    std::vector<std::vector<std::string>> records;
    // Index of the column whose name (without unit) is `name`; -1 if none.
    int column(const std::string& name) const;
    // The unit in the header of that column ("" when it has none).
    std::string unit(const std::string& name) const;
    // The field as a number; NaN for an empty field.
    double number(size_t record, const std::string& name) const;
    const std::string& text(size_t record, const std::string& name) const;
};
CsvColumns readCsvColumns(const std::string& text);

// The same command run twice, as CSV and as JSON, each read back; a run
// that fails is a test failure (ok = false).
struct BothFormats {
    bool ok = false;
    CsvColumns csv;
    nlohmann::json json;
};
BothFormats runBothFormats(const std::vector<std::string>& arguments);

// A folder with example data: the path of examples/NAME.
std::string exampleFolder(const std::string& name);

// The network function of a data folder's DATAFILE.DAT.
NetworkFunction readDataFolder(const std::string& folder);

// A fresh temporary folder holding DATAFILE.DAT for `fn` (and nothing else).
std::string writeDataFolder(const NetworkFunction& fn);

// A network function with these coefficients (ascending) and roots, block
// entries set as a normalized file has them (entry 1 = 1, entry 2 = f0).
NetworkFunction makeNetworkFunction(const std::vector<double>& numerator,
                                    const std::vector<double>& denominator,
                                    const std::vector<Root>& zeros, const std::vector<Root>& poles,
                                    float f0 = 1000);

// Coefficients (ascending) of gain * prod (s - r) over the roots.
std::vector<double> polynomialFromRoots(const std::vector<Root>& roots, double gain);

}  // namespace koru::test
