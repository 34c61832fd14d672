/*
 * Collects the bytes of each print job and, when the job closes, turns them into pages and has the
 * plugin draw these as a PDF, PNG files or both. The same bytes go on to an optional raw printer.
 * Calls run open, write, close, and jobError then tells how the closed job went. Pages for the PDF
 * and the PNG number outlast a job, so one printer object has to serve the whole run.
 */
#include "platform/printer_render.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/escp_render.h"
#include "platform/plugin.h"
#include "platform/printout_plugin.h"

namespace koru {

namespace {

// A picture can be written when its folder exists and takes new files.
bool folderWritable(const std::string& path, std::string* error) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as out.pdf has no parent path and means the current folder.
    if (folder.empty()) folder = ".";
    if (::access(folder.c_str(), W_OK) == 0) return true;
    if (error) *error = "cannot write the printout picture " + path + ": no writable folder " + folder.string();
    return false;
}

// The drawing of the pictures, from the plugin loaded at the first printout.
const PrintoutDrawing* printoutDrawing(std::string* error) {
    // The loader's reason lands in *error when the library or its entry cannot be had.
    auto entry = reinterpret_cast<PrintoutPluginEntry>(pluginEntry(kPrintoutPlugin, kPrintoutPluginEntry, error));
    return entry ? entry() : nullptr;
}

class RenderingPrinter : public PrinterPort {
public:
    RenderingPrinter(std::unique_ptr<PrinterPort> raw, PrinterPictures pictures)
        : raw_(std::move(raw)), pictures_(std::move(pictures)) {
        // Otherwise the raw printer would count columns too and break lines that already have
        // their breaks.
        if (raw_) raw_->setWidth(255);  // the width rule is applied here
    }
    // A job still open at destruction is ended and drawn like any other.
    ~RenderingPrinter() override { close(); }

    bool open(std::string* error) override {
        if (open_) return true;
        // The folders are checked before the raw printer opens, so a refusal here leaves no raw
        // job behind.
        if (!pictures_.pdf.empty() && !folderWritable(pictures_.pdf, error)) return false;
        if (!pictures_.pngPrefix.empty() && !folderWritable(pictures_.pngPrefix, error)) return false;
        if (raw_ && !raw_->open(error)) return false;
        open_ = true;
        job_.clear();
        column_ = 0;
        return true;
    }

    void write(std::string_view bytes) override {
        // When the job cannot be opened the bytes are dropped, without a reason.
        if (!open_ && !open(nullptr)) return;
        std::string out;
        out.reserve(bytes.size());
        // With width 3, "abcd" becomes "abc", CR LF, "d". The column lives in a member because a
        // line may be spread over several writes; either CR or LF restarts it.
        for (char c : bytes) {
            out.push_back(c);
            if (c == '\r' || c == '\n') {
                column_ = 0;
            } else if (width() != 255 && width() > 0 && ++column_ >= width()) {
                out += "\r\n";
                column_ = 0;
            }
        }
        job_ += out;
        if (raw_) raw_->write(out);
    }

    void close() override {
        if (!open_) return;
        open_ = false;
        // The raw job is finished before any drawing, so trouble with the pictures cannot hold it
        // back.
        if (raw_) raw_->close();
        renderError_.clear();
        // A job without a single byte adds no page, unlike one of paper feeds only.
        if (!job_.empty()) render();
        job_.clear();
    }

    // A picture that could not be written is the job's error too (told on
    // the legend row like any other, not on the terminal).
    std::string jobError() const override {
        const std::string raw = raw_ ? raw_->jobError() : std::string();
        // The raw destination's error takes precedence; the picture error shows only when it has
        // none.
        return raw.empty() ? renderError_ : raw;
    }

private:
    std::unique_ptr<PrinterPort> raw_;
    PrinterPictures pictures_;
    bool open_ = false;
    std::string job_;
    int column_ = 0;
    std::vector<PrintedPage> allPages_;  // every page of the run, for the PDF
    int nextPng_ = 1;
    // Keeps the missing font to one message a run, however many jobs follow.
    bool fontNoted_ = false;
    std::string renderError_;

    void render() {
        Printout printout = interpretEscp(job_);
        for (const std::string& note : printout.notes) std::cerr << "printer: " << note << "\n";
        // A job that fed the paper without printing still gave a sheet.
        if (printout.pages.empty()) printout.pages.emplace_back();

        std::string problem;
        const Font* font = printerFont(&problem);
        if (!font && !fontNoted_) {
            std::cerr << "printer: the text is left out of the printout pictures: " << problem << "\n";
            fontNoted_ = true;
        }
        std::string error;
        const PrintoutDrawing* drawing = printoutDrawing(&error);
        if (!drawing) {
            renderError_ = "cannot make the printout pictures: " + error;
            return;
        }
        if (!pictures_.pdf.empty()) {
            // The PDF is written anew from all pages gathered so far, so this job's pages must
            // join the list first.
            allPages_.insert(allPages_.end(), printout.pages.begin(), printout.pages.end());
            if (!drawing->writePdf(allPages_, pictures_.pdf, font, &error)) renderError_ = error;
        }
        if (!pictures_.pngPrefix.empty()) {
            // The PNG files are tried even if the PDF failed, but the PDF's error is the one kept.
            if (!drawing->writePngs(printout.pages, pictures_.pngPrefix, pictures_.pngDpi, font, nextPng_, nullptr,
                                   &error) &&
                renderError_.empty())
                renderError_ = error;
            // Moves on even after a failure: if a job of 3 pages starts at 1, the next starts at
            // 4.
            nextPng_ += int(printout.pages.size());
        }
    }
};

}  // namespace

std::unique_ptr<PrinterPort> makeRenderingPrinter(std::unique_ptr<PrinterPort> raw, const PrinterPictures& pictures) {
    return std::make_unique<RenderingPrinter>(std::move(raw), pictures);
}

std::unique_ptr<PrinterPort> makePrinter(const PrinterOptions& raw, const PrinterPictures& pictures) {
    if (!pictures.any()) return makePrinter(raw);
    // With no file or command named, makePrinter(raw) would fall back to the default file, so a
    // null raw printer is passed instead.
    const bool rawNamed = !raw.file.empty() || !raw.command.empty();
    return makeRenderingPrinter(rawNamed ? makePrinter(raw) : nullptr, pictures);
}

}  // namespace koru
