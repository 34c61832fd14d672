// koru-print from the command line: the pages it writes, the notes on
// skipped commands and its errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/test_pc.h"
#include "support/program_run.h"

namespace koru {
namespace {

// Runs the koru-print binary through the shell in a temporary folder and checks its exit status,
// its two captured streams and the files it leaves. A test puts its printouts in the folder, calls
// run() and then reads out() or err(), which hold the latest run only, since each redirection
// truncates its file. Pictures and PDFs stay in the folder between the runs of one test, so a
// check that a file is absent covers the earlier runs too.
struct Tool {
    // `limits` go before the program (test::refusalBounds()).
    int run(const std::string& args, const std::string& limits = "") {
        // `args` reaches the shell unquoted, so a test can redirect input with "- --png in <
        // JOB.PRN". `limits` is joined as it stands and must bring its own separator.
        const std::string command = "cd '" + folder.path().string() + "' && " + limits + "'" + KORU_BIN_DIR +
                                    "/koru-print' " + args + " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        // std::system gives a wait status, whose exit code is valid only after a normal exit; -1
        // equals none of the statuses expected here.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() { return folder.read("out.txt"); }
    std::string err() { return folder.read("err.txt"); }
    test::TempFolder folder;
};

TEST(KoruPrint, WritesThePdfAndOnePicturePerPageAndNotesSkippedCommands) {
    Tool t;
    // The first four bytes and the six of "list\r\n" fill offsets 0 to 9, so ESC E is at byte 10;
    // the form feed makes the second page.
    t.folder.touch("JOB.PRN", std::string({27, 65, 13, 10}) + "list\r\n" + std::string({27, 'E'}) + "bold\fpage 2\r\n");
    ASSERT_EQ(t.run("JOB.PRN --pdf out.pdf --png pic --dpi 72"), 0) << t.err();
    EXPECT_EQ(t.out(), "out.pdf: 2 pages\npic-1.png\npic-2.png\n");
    EXPECT_NE(t.err().find("koru-print: JOB.PRN: skipped ESC E (27, 69) at byte 10"), std::string::npos) << t.err();
    EXPECT_EQ(t.folder.read("out.pdf").rfind("%PDF", 0), 0u);
    EXPECT_TRUE(t.folder.exists("pic-2.png"));
    EXPECT_FALSE(t.folder.exists("pic-3.png"));

    // Standard input as the job.
    ASSERT_EQ(t.run("- --png in < JOB.PRN"), 0) << t.err();
    EXPECT_TRUE(t.folder.exists("in-2.png"));
}

TEST(KoruPrint, ClearErrors) {
    struct Case {
        const char* args;
        const char* message;
        int status;  // 2 for a wrong command line, 1 for a failure
    };
    // OTHER.PRN does not exist, yet the status is 2: the second name is refused as a wrong command
    // line, not as an unreadable file.
    const Case cases[] = {
        {"", "no printout named", 2},
        {"JOB.PRN", "say what to write", 2},
        {"MISSING.PRN --pdf x.pdf", "cannot read MISSING.PRN: No such file", 1},
        {"EMPTY.PRN --pdf x.pdf", "EMPTY.PRN is empty", 1},
        {"JOB.PRN --pdf", "option --pdf needs a value", 2},
        {"JOB.PRN --pdf=", "--pdf needs a file name", 2},
        {"JOB.PRN --png p --dpi 5", "--dpi must be a number from 10 to 1200, not '5'", 2},
        {"JOB.PRN --png p --dpi=1e9", "--dpi must be a number from 10 to 1200, not '1e9'", 2},
        {"JOB.PRN --colour --pdf x.pdf", "unknown option --colour", 2},
        {"JOB.PRN OTHER.PRN --pdf x.pdf", "one printout at a time", 2},
        {"JOB.PRN --pdf no-such-folder/x.pdf", "cannot write no-such-folder/x.pdf", 1},
    };
    Tool t;
    t.folder.touch("JOB.PRN", "text\r\n");
    t.folder.touch("EMPTY.PRN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(t.run(c.args), c.status);
        EXPECT_NE(t.err().find(c.message), std::string::npos) << t.err();
        if (c.status == 2) {
            EXPECT_NE(t.err().find("; usage: koru-print JOB.PRN"), std::string::npos) << t.err();
        }
        EXPECT_FALSE(t.folder.exists("x.pdf"));
    }
    EXPECT_EQ(t.run("--help"), 0);
    EXPECT_NE(t.out().find("Usage: koru-print JOB.PRN"), std::string::npos);
    EXPECT_EQ(t.run("--version"), 0);
    EXPECT_EQ(t.out().rfind("koru-print (KORU) ", 0), 0u) << t.out();
}

// A page limit (--max-pages, default 1000) stops a printout of form feeds
// in the memory and time of a refusal, before a page is written.
TEST(KoruPrint, APrintoutOfTooManyPagesIsRefused) {
    Tool t;
    std::string feeds;
    // Each page takes two bytes, so 1000 pages fill bytes 0 to 1999 and byte 2000 begins the page
    // too many.
    for (int k = 0; k < 100000; ++k) feeds += "x\f";
    t.folder.touch("FEEDS.PRN", feeds);
    t.folder.touch("THREE.PRN", "1\f2\f3\f");
    EXPECT_EQ(t.run("FEEDS.PRN --png p --pdf x.pdf", test::refusalBounds()), 1);
    EXPECT_NE(t.err().find("koru-print: FEEDS.PRN passes 1000 pages at byte 2000: nothing written"), std::string::npos)
        << t.err();
    EXPECT_EQ(t.run("- --png p < FEEDS.PRN", test::refusalBounds()), 1);
    EXPECT_NE(t.err().find("standard input passes 1000 pages"), std::string::npos) << t.err();
    // Checked before the run below that succeeds, which writes pictures with the same prefix p.
    EXPECT_FALSE(t.folder.exists("p-1.png"));
    EXPECT_FALSE(t.folder.exists("x.pdf"));
    EXPECT_EQ(t.run("THREE.PRN --png p --max-pages 2"), 1);
    EXPECT_NE(t.err().find("passes 2 pages at byte 4"), std::string::npos) << t.err();
    // The form feed that ends page 3 opens no fourth page, so a limit of 3 is enough.
    ASSERT_EQ(t.run("THREE.PRN --png p --max-pages 3"), 0) << t.err();
    EXPECT_TRUE(t.folder.exists("p-3.png"));
    EXPECT_EQ(t.run("THREE.PRN --png p --max-pages 0"), 2);
    EXPECT_EQ(t.run("THREE.PRN --png p --max-pages 1.5"), 2);
}

// Standard input is read with the limit of a file (256 MB): more is
// refused, in the memory that limit takes (the bound here is 600 MB).
TEST(KoruPrint, StandardInputHasTheLimitOfAFile) {
    Tool t;
    EXPECT_EQ(t.run("- --pdf x.pdf < /dev/null"), 1);
    EXPECT_NE(t.err().find("standard input is empty"), std::string::npos) << t.err();
    // ulimit -v counts in KiB: 614400 / 1024 = 600. The bound is left out where refusalBounds()
    // sets none on memory.
    const std::string limits = test::refusalBounds().find("-v") == std::string::npos ? "" : "ulimit -v 614400; ";
    // The braces keep ulimit and koru-print in one subshell reading the pipe, so head is not
    // limited.
    const std::string command = "cd '" + t.folder.path().string() + "' && head -c 300000000 /dev/zero | { " + limits +
                                "'" + KORU_BIN_DIR + "/koru-print' - --pdf x.pdf 2> err.txt; }";
    const int status = std::system(command.c_str());
    // A pipeline's status is that of its last command, here koru-print, however head ends.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_NE(t.err().find("standard input holds more than 256 MB"), std::string::npos) << t.err();
    EXPECT_FALSE(t.folder.exists("x.pdf"));
}

}  // namespace
}  // namespace koru
