/*
 * Runs koru-analyze through the shell with its output redirected to scratch files, then reads
 * those files back with parsers independent of the program under test. A paired run goes through
 * the launcher twice, then through python3's csv module for one result and nlohmann::json for the
 * other. Malformed output is mostly recorded as a non-fatal gtest failure and an empty value is
 * returned, so callers check the result before indexing into it. The remaining helpers build
 * network functions in memory and write them to temporary data folders. Those folders go on a
 * process-wide list that is emptied from disk at exit, while the scratch folders of single runs
 * are deleted straight away.
 */
#include "analyze_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace koru::test {

namespace {

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and opens the string again: it's becomes 'it'\''s'. An empty argument becomes ''
// and still reaches the program as an argument.
std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps CR LF pairs
// as they are, which the line-ending checks depend on.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::filesystem::path freshFolder(const std::string& stem) {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string, and
    // afterwards it holds the name of the folder created.
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

// Folders handed to the tests, removed when the test program ends.
std::vector<std::filesystem::path>& keptFolders() {
    static std::vector<std::filesystem::path> folders;
    // The static initializer runs once, so the exit handler is registered once however often
    // folders are added. It is registered after the vector is constructed, and exit work runs in
    // reverse order, so the handler still finds the vector alive.
    static const bool registered = [] {
        std::atexit([] {
            std::error_code ignored;
            // The error_code overload keeps a folder that cannot be removed from throwing during
            // exit.
            for (const auto& f : keptFolders()) std::filesystem::remove_all(f, ignored);
        });
        return true;
    }();
    (void)registered;
    return folders;
}

// The system's python3 where there is one: a version manager's shim in
// front of it costs a tenth of a second per start.
std::string python() {
    std::error_code ignored;
    return std::filesystem::exists("/usr/bin/python3", ignored) ? "/usr/bin/python3" : "python3";
}

}  // namespace

AnalyzeRun runAnalyzeProgram(const std::vector<std::string>& arguments, const std::string& dir) {
    const std::filesystem::path scratch = freshFolder("koru-analyze-run");
    std::string command;
    if (!dir.empty()) {
        // With && a failed cd stops the program from starting. The redirections further on belong
        // to the program alone, so in that case neither scratch file exists and both outputs read
        // as empty.
        command += "cd " + shellQuote(dir) + " && ";
    }
    command += shellQuote(std::string(KORU_BIN_DIR) + "/koru-analyze");
    for (const std::string& a : arguments) {
        command += " " + shellQuote(a);
    }
    command += " >" + shellQuote((scratch / "out").string()) + " 2>" + shellQuote((scratch / "err").string());
    const int raw = std::system(command.c_str());
    AnalyzeRun run;
    // std::system returns a wait status, not an exit code. A shell that cannot find the program
    // exits with 127, which arrives here as 127; -1 means the shell itself did not exit normally.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readFile(scratch / "out");
    run.err = readFile(scratch / "err");
    std::filesystem::remove_all(scratch);
    return run;
}

nlohmann::json parseJson(const std::string& text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The failure is non-fatal and the null value returned is not an object, which is how
        // runBothFormats notices it. The quoted text is cut at 2000 characters to keep the log
        // readable.
        ADD_FAILURE() << "not JSON: " << e.what() << "\n" << text.substr(0, 2000);
        return {};
    }
}

std::vector<std::vector<std::string>> readCsv(const std::string& text) {
    const std::filesystem::path scratch = freshFolder("koru-analyze-csv");
    {
        // The inner block closes the stream, and so flushes it, before python3 opens the file.
        std::ofstream out(scratch / "in.csv", std::ios::binary);
        out << text;
    }
    // The script is wrapped in single quotes for the shell, so it may use only double quotes
    // itself. newline="" leaves line endings to the csv module, and strict=True turns malformed
    // quoting into an exception and so a nonzero status.
    const std::string command =
        python() + " -c 'import csv, json, sys; "
        "print(json.dumps(list(csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\"), strict=True))))' " +
        shellQuote((scratch / "in.csv").string()) + " >" + shellQuote((scratch / "out.json").string());
    const int status = std::system(command.c_str());
    // Read and clean up before looking at the status, so the scratch folder goes away on the
    // failure path too.
    const std::string json = readFile(scratch / "out.json");
    std::filesystem::remove_all(scratch);
    if (status != 0) {
        ADD_FAILURE() << "python3's csv reader refused the text:\n" << text.substr(0, 2000);
        return {};
    }
    return nlohmann::json::parse(json).get<std::vector<std::vector<std::string>>>();
}

int CsvColumns::column(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        // The name must match whole or be followed by " (", so "w" finds "w" and "w (rad/s)" but
        // not "wo". The first match wins.
        if (n == name || n.rfind(name + " (", 0) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string CsvColumns::unit(const std::string& name) const {
    const int i = column(name);
    if (i < 0) {
        return "<no column>";
    }
    const std::string& n = names[static_cast<size_t>(i)];
    if (n == name) {
        return "";
    }
    // The 2 skips " (" and the 3 also leaves out ")". For "w (rad/s)" and name "w", that takes 9 -
    // 1 - 3 = 5 characters from position 3: "rad/s".
    return n.substr(name.size() + 2, n.size() - name.size() - 3);
}

const std::string& CsvColumns::text(size_t record, const std::string& name) const {
    // Static because a reference to it is returned and must outlive the call.
    static const std::string missing = "<no column>";
    const int i = column(name);
    if (i < 0 || record >= records.size()) {
        ADD_FAILURE() << "no column " << name << " or record " << record;
        return missing;
    }
    return records[record][static_cast<size_t>(i)];
}

double CsvColumns::number(size_t record, const std::string& name) const {
    const std::string& field = text(record, name);
    if (field.empty()) {
        return std::nan("");
    }
    size_t used = 0;
    const double value = std::stod(field, &used);
    // std::stod stops at the first character it cannot use, so "1.5x" would pass as 1.5 without
    // this check: 3 characters used out of 4.
    EXPECT_EQ(used, field.size()) << "not a number: " << field;
    return value;
}

CsvColumns readCsvColumns(const std::string& text) {
    CsvColumns table;
    auto rows = readCsv(text);
    if (rows.empty()) {
        ADD_FAILURE() << "no header row";
        return table;
    }
    table.names = rows.front();
    // The header row is split off here, so record 0 is the first data row, and a table with a
    // header alone has no records.
    table.records.assign(rows.begin() + 1, rows.end());
    for (const auto& r : table.records) {
        EXPECT_EQ(r.size(), table.names.size()) << "a record with another number of fields";
    }
    return table;
}

BothFormats runBothFormats(const std::vector<std::string>& arguments) {
    BothFormats both;
    const AnalyzeRun csvRun = runAnalyzeProgram(arguments);
    std::vector<std::string> jsonArguments = arguments;
    // Only the second run names a format; the first relies on CSV being the program's default.
    jsonArguments.insert(jsonArguments.end(), {"--format", "json"});
    const AnalyzeRun jsonRun = runAnalyzeProgram(jsonArguments);
    EXPECT_EQ(csvRun.status, 0) << csvRun.err;
    EXPECT_EQ(jsonRun.status, 0) << jsonRun.err;
    if (csvRun.status != 0 || jsonRun.status != 0) {
        return both;
    }
    both.csv = readCsvColumns(csvRun.out);
    both.json = parseJson(jsonRun.out);
    // Reached only when both runs exited with 0. It also needs a header row and a JSON object, so
    // a test that asserts ok can index both results.
    both.ok = !both.csv.names.empty() && both.json.is_object();
    return both;
}

std::string exampleFolder(const std::string& name) { return std::string(KORU_EXAMPLES) + "/" + name; }

NetworkFunction readDataFolder(const std::string& folder) {
    return readNetworkFunction(readFile(std::filesystem::path(folder) / "DATAFILE.DAT"), "DATAFILE.DAT");
}

std::string writeDataFolder(const NetworkFunction& fn) {
    const std::filesystem::path folder = freshFolder("koru-analyze-data");
    // Listed before the file is written, so the folder is removed at exit even if writing throws.
    keptFolders().push_back(folder);
    std::ofstream out(folder / "DATAFILE.DAT", std::ios::binary);
    out << writeNetworkFunction(fn);
    return folder.string();
}

NetworkFunction makeNetworkFunction(const std::vector<double>& numerator,
                                    const std::vector<double>& denominator,
                                    const std::vector<Root>& zeros, const std::vector<Root>& poles,
                                    float f0) {
    NetworkFunction fn;
    fn.title = "test function";
    fn.sourceFile = "TEST.DAT";
    fn.params[BlockEntry::FrequencyMode] = 1;
    fn.params[BlockEntry::NormalizingFrequency] = f0;
    fn.params[BlockEntry::SensitivityFactor] = 1;
    // The degree is one less than the number of coefficients: {1, 1} has degree 1. Both vectors
    // need at least one coefficient, because size() - 1 is unsigned and wraps on an empty one.
    fn.params[BlockEntry::NumeratorDegree] = static_cast<float>(numerator.size() - 1);
    fn.params[BlockEntry::DenominatorDegree] = static_cast<float>(denominator.size() - 1);
    fn.numerator = numerator;
    fn.denominator = denominator;
    fn.zeros = zeros;
    fn.poles = poles;
    return fn;
}

std::vector<double> polynomialFromRoots(const std::vector<Root>& roots, double gain) {
    // Starts from the constant gain and multiplies by (s - r) per root: each coefficient moves up
    // one power, and root times it is subtracted at the old power. Roots -1 + 2j and -1 - 2j with
    // gain 1 go {1}, {1 - 2j, 1}, {5, 2, 1}.
    std::vector<std::complex<double>> c{gain};
    for (const Root& r : roots) {
        const std::complex<double> root(r.re, r.im);
        std::vector<std::complex<double>> next(c.size() + 1);
        for (size_t k = 0; k < c.size(); ++k) {
            next[k + 1] += c[k];
            next[k] -= root * c[k];
        }
        c = next;
    }
    std::vector<double> real;
    for (const auto& z : c) {
        // Dropping the imaginary part is exact only when complex roots come in conjugate pairs, so
        // callers must pass both of a pair.
        real.push_back(z.real());
    }
    return real;
}

}  // namespace koru::test
