#include "platform/printer_port.h"

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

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
        writeErrno_ = 0;
        jobError_.clear();
        out_ = openJob(error);
        return out_ != nullptr;
    }

    void write(std::string_view bytes) override {
        if (!out_ && !open(nullptr)) return;
        for (char c : bytes) {
            if (std::fputc(c, out_) == EOF && writeErrno_ == 0) writeErrno_ = errno;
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
        // A failed write shows in the stream's error flag or when the
        // buffered rest is flushed.
        const bool flushFailed = std::fflush(out_) != 0;
        const int flushErrno = errno;
        const bool failed = flushFailed || std::ferror(out_) || writeErrno_ != 0;
        if (failed) jobError_ = describe(writeErrno_ != 0 ? writeErrno_ : flushErrno);
        closeJob(out_, failed);
        out_ = nullptr;
    }

    std::string jobError() const override { return jobError_; }

protected:
    virtual std::FILE* openJob(std::string* error) = 0;
    // Ends the job; `failed` when a write of it failed.
    virtual void closeJob(std::FILE* f, bool failed) = 0;
    // The reason of a failed job, from errno.
    virtual std::string describe(int error) const = 0;
    void finishStream() { close(); }

private:
    std::FILE* out_ = nullptr;
    int column_ = 0;
    int writeErrno_ = 0;  // errno of the job's first failed write
    std::string jobError_;
};

class FilePrinter : public StreamPrinter {
public:
    explicit FilePrinter(std::string path) : path_(std::move(path)) {}
    ~FilePrinter() override { finishStream(); }

protected:
    std::FILE* openJob(std::string* error) override {
        std::FILE* f = std::fopen(path_.c_str(), "ab");
        if (!f && error) *error = "cannot open the printer file " + path_ + ": " + std::strerror(errno);
        if (f) {
            std::fseek(f, 0, SEEK_END);
            jobStart_ = std::ftell(f);
        }
        return f;
    }
    void closeJob(std::FILE* f, bool failed) override {
        // What a failed job left of itself is cut off again.
        if (failed && jobStart_ >= 0 && ::ftruncate(::fileno(f), jobStart_) != 0) {
            // Nothing more can be done; the reason is already reported.
        }
        std::fclose(f);
    }
    std::string describe(int error) const override {
        return "cannot write the printer file " + path_ + ": " + std::strerror(error);
    }

private:
    std::string path_;
    long jobStart_ = -1;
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
    void closeJob(std::FILE* f, bool) override { ::pclose(f); }
    std::string describe(int error) const override {
        return "the printer command " + command_ + " did not take the printout: " + std::strerror(error);
    }

private:
    std::string command_;
};

}  // namespace

namespace {

class FailingPrinter : public PrinterPort {
public:
    explicit FailingPrinter(std::unique_ptr<PrinterPort> inner) : inner_(std::move(inner)) {}

    bool open(std::string* error) override {
        failed_ = false;
        return inner_->open(error);
    }
    void write(std::string_view bytes) override {
        if (!bytes.empty()) failed_ = true;
    }
    void close() override { inner_->close(); }
    std::string jobError() const override {
        return failed_ ? std::string("simulated write failure") : inner_->jobError();
    }

private:
    std::unique_ptr<PrinterPort> inner_;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<PrinterPort> makeFailingPrinter(std::unique_ptr<PrinterPort> inner) {
    return std::make_unique<FailingPrinter>(std::move(inner));
}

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
