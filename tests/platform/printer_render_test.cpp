// The rendering printer destinations: pictures made as each job ends, the
// raw bytes passed on when a file is named too, and unwritable folders
// refused when the job is opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/printer_render.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder() {
        char name[] = "/tmp/koru_prender_XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::string read(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path path;
};

int pdfPages(const std::string& pdf) {
    const std::string key = "/Count ";
    const size_t at = pdf.rfind(key);
    return at == std::string::npos ? -1 : std::stoi(pdf.substr(at + key.size()));
}

TEST(PrinterRender, EveryJobIsRenderedAsItEndsAndThePicturesCountOn) {
    Folder f;
    const fs::path old = fs::current_path();
    fs::current_path(f.path);  // where LPT1.PRN would go
    PrinterPictures pictures{f / "run.pdf", f / "page", 72};
    auto printer = makePrinter(PrinterOptions{}, pictures);
    printer->setWidth(255);
    std::string error;
    ASSERT_TRUE(printer->open(&error)) << error;
    printer->write("first\r\n");
    EXPECT_FALSE(fs::exists(f / "run.pdf"));  // not before the job ends
    printer->close();
    EXPECT_EQ(pdfPages(f.read("run.pdf")), 1);
    EXPECT_TRUE(fs::exists(f / "page-1.png"));

    // The second job starts on a page of its own and spans two.
    printer->write("second\fthird");  // a write opens a job
    printer->close();
    EXPECT_EQ(pdfPages(f.read("run.pdf")), 3);
    EXPECT_TRUE(fs::exists(f / "page-2.png"));
    EXPECT_TRUE(fs::exists(f / "page-3.png"));
    EXPECT_FALSE(fs::exists(f / "page-4.png"));

    // A job with no bytes makes no page; without --printer no LPT1 file.
    ASSERT_TRUE(printer->open(&error));
    printer->close();
    EXPECT_EQ(pdfPages(f.read("run.pdf")), 3);
    EXPECT_FALSE(fs::exists(fs::path(kDefaultPrinterFile)));
    fs::current_path(old);
}

TEST(PrinterRender, TheRawBytesGoToANamedFileAsWellWithTheLineWidthRule) {
    Folder f;
    PrinterOptions raw;
    raw.file = f / "LPT1.PRN";
    auto printer = makePrinter(raw, PrinterPictures{"", f / "p", 72});
    printer->setWidth(4);  // a CR LF after every 4 characters of a line
    printer->write("abcdef\r\n");
    printer->close();
    printer->setWidth(255);
    printer->write("xy");
    printer->close();
    EXPECT_EQ(f.read("LPT1.PRN"), "abcd\r\nef\r\nxy");
    EXPECT_TRUE(fs::exists(f / "p-1.png"));
    EXPECT_TRUE(fs::exists(f / "p-2.png"));
}

TEST(PrinterRender, AFolderThatCannotTakeThePictureRefusesTheJob) {
    auto printer = makePrinter(PrinterOptions{}, PrinterPictures{"/nonexistent-koru/out.pdf", "", 72});
    std::string error;
    EXPECT_FALSE(printer->open(&error));
    EXPECT_NE(error.find("/nonexistent-koru/out.pdf"), std::string::npos) << error;
}

TEST(PrinterRender, WithoutPicturesTheOptionsGiveThePlainFilePrinter) {
    Folder f;
    PrinterOptions raw;
    raw.file = f / "out.prn";
    auto printer = makePrinter(raw, PrinterPictures{});
    printer->write("x");
    printer->close();
    EXPECT_EQ(f.read("out.prn"), "x");
    EXPECT_TRUE(fs::directory_iterator(f.path) != fs::directory_iterator());
    EXPECT_EQ(std::distance(fs::directory_iterator(f.path), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace koru
