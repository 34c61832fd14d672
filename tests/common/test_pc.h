// A headless Pc for screen tests: keys from a script, the screen captured
// at every snap, the printer's bytes in memory (or an off-line printer),
// beeps counted, and a temporary folder as the current directory.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend_headless.h"
#include "platform/cp437.h"
#include "platform/key_script.h"
#include "platform/pc.h"
#include "platform/pc_access.h"
#include "platform/printer_port.h"

namespace koru::test {

class MemoryPrinter : public PrinterPort {
public:
    MemoryPrinter(std::string& bytes, bool offLine) : bytes_(bytes), offLine_(offLine) {}
    bool open(std::string* error) override {
        if (offLine_) {
            if (error) *error = "the test printer is off line";
            return false;
        }
        ++jobs;
        return true;
    }
    void write(std::string_view bytes) override { bytes_.append(bytes); }
    void close() override { ++closed; }
    int jobs = 0;
    int closed = 0;

private:
    std::string& bytes_;
    bool offLine_;
};

// A fresh temporary folder made the current directory for the test's life.
class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/koru_test_XXXXXX";
        path_ = mkdtemp(name);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    void touch(const std::string& name, const std::string& bytes = "") const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

private:
    std::filesystem::path path_, old_;
};

struct TestPc {
    explicit TestPc(std::string_view script, bool printerOffLine = false) {
        pc = std::make_unique<Pc>(makeHeadlessBackend(parseKeyScript(script), [this] { snapshot(); }), "test");
        auto p = std::make_unique<MemoryPrinter>(printed, printerOffLine);
        printer = p.get();
        PcAccess::setPrinter(*pc, std::move(p));
        soundPath = folder.path() / ".sound.log";
        PcAccess::setSoundLog(*pc, std::fopen(soundPath.c_str(), "w"));
    }

    Display& display() { return pc->display(); }

    // Row r (from 1) of the screen now, as code page 437 bytes (one byte a
    // cell, so columns index directly; box characters are "\xc4" and so on).
    std::string row(int r) { return pc->display().rowText(r); }
    std::vector<std::string> screen() {
        std::vector<std::string> rows;
        for (int r = 1; r <= pc->display().rows(); ++r) rows.push_back(row(r));
        return rows;
    }
    void snapshot() { snaps.push_back(screen()); }

    int beeps() const {
        std::ifstream in(soundPath);
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            if (line == "beep") ++n;
        return n;
    }

    TempFolder folder;
    std::filesystem::path soundPath;
    std::string printed;
    MemoryPrinter* printer = nullptr;
    std::vector<std::vector<std::string>> snaps;
    std::unique_ptr<Pc> pc;
};

// Text from column `column` (from 1) of a row, `count` cells.
inline std::string cells(const std::string& row, int column, int count) {
    return row.substr(size_t(column - 1), size_t(count));
}

}  // namespace koru::test
