#include "platform/printer_port.h"

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace koru {

namespace {

// A job-by-job byte stream to a FILE*; subclasses say how a job is opened
// and closed. The line width rule is applied here.
class StreamPrinter : public PrinterPort {
public:
    ~StreamPrinter() override = default;

    bool open(std::string* error) override {
        if (out_) return true;
        column_ = 0;
        out_ = openJob(error);
        return out_ != nullptr;
    }

    void write(std::string_view bytes) override {
        if (!out_ && !open(nullptr)) return;
        for (char c : bytes) {
            std::fputc(c, out_);
            if (c == '\r' || c == '\n') {
                column_ = 0;
            } else if (width() != 255 && width() > 0 && ++column_ >= width()) {
                std::fputs("\r\n", out_);
                column_ = 0;
            }
        }
    }

    void close() override {
        if (!out_) return;
        closeJob(out_);
        out_ = nullptr;
    }

protected:
    virtual std::FILE* openJob(std::string* error) = 0;
    virtual void closeJob(std::FILE* f) = 0;
    void finishStream() { close(); }

private:
    std::FILE* out_ = nullptr;
    int column_ = 0;
};

class FilePrinter : public StreamPrinter {
public:
    explicit FilePrinter(std::string path) : path_(std::move(path)) {}
    ~FilePrinter() override { finishStream(); }

protected:
    std::FILE* openJob(std::string* error) override {
        std::FILE* f = std::fopen(path_.c_str(), "ab");
        if (!f && error) *error = "cannot open the printer file " + path_ + ": " + std::strerror(errno);
        return f;
    }
    void closeJob(std::FILE* f) override { std::fclose(f); }

private:
    std::string path_;
};

class CommandPrinter : public StreamPrinter {
public:
    explicit CommandPrinter(std::string command) : command_(std::move(command)) {}
    ~CommandPrinter() override { finishStream(); }

protected:
    std::FILE* openJob(std::string* error) override {
        // A command that ends before reading everything must not kill the
        // program with SIGPIPE; the write then just fails.
        std::signal(SIGPIPE, SIG_IGN);
        std::fflush(nullptr);
        std::FILE* f = ::popen(command_.c_str(), "w");
        if (!f && error) *error = "cannot start the printer command " + command_ + ": " + std::strerror(errno);
        return f;
    }
    void closeJob(std::FILE* f) override { ::pclose(f); }

private:
    std::string command_;
};

}  // namespace

std::unique_ptr<PrinterPort> makeFilePrinter(const std::string& hostPath) {
    return std::make_unique<FilePrinter>(hostPath);
}

std::unique_ptr<PrinterPort> makeCommandPrinter(const std::string& commandLine) {
    return std::make_unique<CommandPrinter>(commandLine);
}

std::unique_ptr<PrinterPort> makePrinter(const PrinterOptions& options) {
    if (!options.command.empty()) return makeCommandPrinter(options.command);
    return makeFilePrinter(options.file.empty() ? kDefaultPrinterFile : options.file);
}

}  // namespace koru
