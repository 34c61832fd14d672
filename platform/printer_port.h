// LPT1: a byte stream to the destination chosen with the platform options
// (a file, appended job after job, by default). A printout is one job:
// open() ... write() ... close().
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace koru {

class PrinterPort {
public:
    virtual ~PrinterPort() = default;
    // Starts a job; false (with a reason) when the destination cannot be
    // opened. Nothing is lost: the program reports it and goes on.
    virtual bool open(std::string* error = nullptr) = 0;
    // Writes into the current job; a write with no job open opens one.
    // With a line width other than 255, a carriage return and line feed is
    // inserted after every width characters of a line.
    virtual void write(std::string_view bytes) = 0;
    // Ends the job (flushes; a rendering destination renders it now).
    virtual void close() = 0;
    // Why the job closed last did not reach its destination whole ("" when
    // it did): a write or the close failed (a full disk, a print command
    // that ended early). A file destination is then cut back to what it
    // held before the job, so the printouts before it stay whole.
    virtual std::string jobError() const { return {}; }
    // Line width of the channel; 255 means no line breaks are inserted.
    void setWidth(int width) { width_ = width; }
    int width() const { return width_; }
    // Convenience for byte sequences given as numbers.
    void writeBytes(std::initializer_list<int> bytes) {
        std::string s;
        for (int b : bytes) s.push_back(static_cast<char>(b));
        write(s);
    }

private:
    int width_ = 80;
};

// The first words of a job's error when the destination refused the job
// (a print command that failed): "Printer not ready: lpr: no default
// destination (status 1)".
inline constexpr const char* kPrinterNotReady = "Printer not ready";

// The default destination: a file, each job appended.
std::unique_ptr<PrinterPort> makeFilePrinter(const std::string& hostPath);
// Each job piped to the standard input of a shell command (a print spooler
// such as "lpr -o raw"); the command runs once per job. Its output is
// captured, never shown on the terminal; a command that ends with a status
// other than 0 fails the job with its first line of output as the reason.
std::unique_ptr<PrinterPort> makeCommandPrinter(const std::string& commandLine);

// The file LPT1 writes to when no destination is chosen.
inline constexpr const char* kDefaultPrinterFile = "LPT1.PRN";

// Where a run's printer output goes, from the platform options.
struct PrinterOptions {
    std::string file;     // --printer FILE (default kDefaultPrinterFile)
    std::string command;  // --printer-command CMD (wins over file)
};
std::unique_ptr<PrinterPort> makePrinter(const PrinterOptions& options);

// A printer whose every job fails as on a full disk: the destination is
// opened (so a destination that cannot be opened is still reported as
// such), no byte reaches it and jobError() says "simulated write failure".
// The fault seam of scripted runs (platform/write_faults.h).
std::unique_ptr<PrinterPort> makeFailingPrinter(std::unique_ptr<PrinterPort> inner);

}  // namespace koru
