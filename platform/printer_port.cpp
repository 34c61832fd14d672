#include "platform/printer_port.h"

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/printable.h"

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
        // What the destination itself says of the job wins (a print command
        // that failed, with its own words).
        std::string ending = closeJob(out_, failed);
        if (!ending.empty()) jobError_ = std::move(ending);
        out_ = nullptr;
    }

    std::string jobError() const override { return jobError_; }

protected:
    virtual std::FILE* openJob(std::string* error) = 0;
    // Ends the job; `failed` when a write of it failed. Returns why the
    // destination did not take the job ("" when it did or cannot tell).
    virtual std::string closeJob(std::FILE* f, bool failed) = 0;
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
    std::string closeJob(std::FILE* f, bool failed) override {
        // What a failed job left of itself is cut off again.
        if (failed && jobStart_ >= 0 && ::ftruncate(::fileno(f), jobStart_) != 0) {
            // Nothing more can be done; the reason is already reported.
        }
        std::fclose(f);
        return {};
    }
    std::string describe(int error) const override {
        return "cannot write the printer file " + path_ + ": " + std::strerror(error);
    }

private:
    std::string path_;
    long jobStart_ = -1;
};

// Each job runs the command through /bin/sh with the job on its standard
// input. Its standard output and error go to a file of their own, never to
// the terminal (they would paint over the program's screen); when the
// command fails, its first line of output is the reason of the job.
class CommandPrinter : public StreamPrinter {
public:
    explicit CommandPrinter(std::string command) : command_(std::move(command)) {}
    ~CommandPrinter() override { finishStream(); }

protected:
    std::FILE* openJob(std::string* error) override {
        // A command that ends before reading everything must not kill the
        // program with SIGPIPE; the write then just fails.
        std::signal(SIGPIPE, SIG_IGN);
        auto fail = [&](int e) -> std::FILE* {
            if (error) *error = "cannot start the printer command " + shortItem(command_) + ": " + std::strerror(e);
            return nullptr;
        };
        std::FILE* capture = std::tmpfile();
        if (!capture) return fail(errno);
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) {
            const int e = errno;
            std::fclose(capture);
            return fail(e);
        }
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child < 0) {
            const int e = errno;
            ::close(in[0]);
            ::close(in[1]);
            std::fclose(capture);
            return fail(e);
        }
        if (child == 0) {
            const int out = ::fileno(capture);
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            ::signal(SIGPIPE, SIG_DFL);
            ::execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        std::FILE* f = ::fdopen(in[1], "w");
        if (!f) {
            const int e = errno;
            ::close(in[1]);
            waitFor(child);
            std::fclose(capture);
            return fail(e);
        }
        child_ = child;
        capture_ = capture;
        return f;
    }

    std::string closeJob(std::FILE* f, bool) override {
        std::fclose(f);  // the command sees the end of its input
        const int status = waitFor(child_);
        child_ = -1;
        const std::string said = firstLine(capture_);
        std::fclose(capture_);
        capture_ = nullptr;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
        std::string ending = WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                               : "signal " + std::to_string(WTERMSIG(status));
        std::string reason = kPrinterNotReady;
        reason += ": " + (said.empty() ? shortItem(command_, 40) + " failed" : shortItem(said, 60)) + " (" + ending + ")";
        return reason;
    }

    std::string describe(int error) const override {
        return "the printer command " + shortItem(command_) + " did not take the printout: " + std::strerror(error);
    }

private:
    std::string command_;
    pid_t child_ = -1;
    std::FILE* capture_ = nullptr;

    static int waitFor(pid_t child) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {
            if (errno != EINTR) return 0;
        }
        return status;
    }

    // The first line of the command's output that is not blank.
    static std::string firstLine(std::FILE* capture) {
        std::rewind(capture);
        char buffer[4096];
        const size_t n = std::fread(buffer, 1, sizeof buffer, capture);
        const std::string text(buffer, n);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (line.find_first_not_of(" \t") != std::string::npos) return line;
            start = end + 1;
        }
        return {};
    }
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
