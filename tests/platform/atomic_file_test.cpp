// The one atomic file writer: links written through, read-only and special
// files refused, permissions kept from the start, ending signals held back
// while a temporary file exists, stale temporary files removed, and the
// failing-write seam reaching every writer (pictures, PDF, dumps).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/escp_render.h"
#include "platform/file_read.h"
#include "platform/output_file.h"
#include "platform/png.h"
#include "platform/write_faults.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// Gives a test its own scratch folder, with helpers to plant files, read them back and list what
// is left, so a check can cover the target's bytes as well as leftover temporary files. The
// constructor makes the folder and the destructor removes it, so a Folder declared inside a loop
// starts empty for each case.
class Folder {
public:
    Folder() {
        path = fs::temp_directory_path() / ("koru_atomic_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // The process id keeps test programs that run side by side apart, and the counter keeps
        // the folders of one process apart. An earlier process may have had the same id and left
        // its folder behind, so that is cleared first.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        // Entries can only be removed from a folder its owner may write and search, so those
        // rights come back first. Both calls take an error_code because a destructor must not
        // throw.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    fs::path operator/(const std::string& name) const { return path / name; }
    void write(const std::string& name, const std::string& bytes) const {
        // The unnamed stream is closed at the end of the statement, so the bytes are in the file
        // before the test goes on. An existing file is emptied first.
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        // Tells a file that does not exist from an empty one, which reads as "".
        if (!in) return "<missing>";
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Lists the folder itself, not what lies inside its subfolders. Directory order is
    // unspecified, so the names are sorted and can be compared with a fixed list.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(path)) all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
    std::vector<std::string> temporaries() const {
        std::vector<std::string> found;
        for (const std::string& n : names())
            if (isTemporaryName(n)) found.push_back(n);
        return found;
    }
    fs::path path;
    static inline int counter = 0;
};

// Uses lstat, so a symbolic link would report its own mode and not its target's. The mask drops
// the file type bits: 0100640 becomes 0640. If the call fails the check is recorded and 0 is
// returned.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

TEST(AtomicFile, LinksAreWrittenThroughToTheirTargetWhichIsReplacedBesideItself) {
    struct Case {
        const char* name;
        const char* link;    // what DATAFILE.DAT points to
        const char* target;  // the file that must get the bytes
    };
    const Case cases[] = {
        {"relative link", "shared/REAL.DAT", "shared/REAL.DAT"},
        {"link to a link", "shared/HOP.DAT", "shared/REAL.DAT"},
        {"dangling link", "shared/NEW.DAT", "shared/NEW.DAT"},
    };
    for (const Case& c : cases) {
        Folder f;
        fs::create_directory(f / "shared");
        f.write("shared/REAL.DAT", "old");
        // A relative link is resolved from the folder that holds it, so this one leads to
        // shared/REAL.DAT although DATAFILE.DAT sits one level higher.
        fs::create_symlink("REAL.DAT", f / "shared/HOP.DAT");
        fs::create_symlink(c.link, f / "DATAFILE.DAT");
        std::string error;
        ASSERT_TRUE(writeFileAtomically(f / "DATAFILE.DAT", "new", &error)) << c.name << ": " << error;
        // A rename onto the link's own name would put a regular file in its place and leave the
        // real target with its old bytes.
        EXPECT_TRUE(fs::is_symlink(f / "DATAFILE.DAT")) << c.name;
        EXPECT_EQ(f.read(c.target), "new") << c.name;
        EXPECT_EQ(f.read("DATAFILE.DAT"), "new") << c.name;
        EXPECT_TRUE(fs::is_symlink(f / "shared/HOP.DAT")) << c.name;
        EXPECT_EQ(f.temporaries().size(), 0u) << c.name;
    }
    // An absolute link and a loop of links.
    Folder f;
    f.write("REAL.DAT", "old");
    fs::create_symlink(f / "REAL.DAT", f / "ABS.DAT");
    ASSERT_TRUE(writeFileAtomically(f / "ABS.DAT", "new"));
    EXPECT_EQ(f.read("REAL.DAT"), "new");
    // LOOP2 does not exist yet, which is fine because a link may be made before its target. Once
    // both exist, following them never ends, so the writer has to give up with an error.
    fs::create_symlink("LOOP2", f / "LOOP1");
    fs::create_symlink("LOOP1", f / "LOOP2");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(f / "LOOP1", "x", &error));
    EXPECT_NE(error.find("too many levels of symbolic links"), std::string::npos) << error;
}

TEST(AtomicFile, FilesThatMustNotBeReplacedAreRefusedAndStayAsTheyAre) {
    Folder f;
    f.write("READONLY.DAT", "kept");
    // Renaming over a file needs write permission on the folder, not on the file, so a read-only
    // target would be replaced without complaint if the writer did not look at its mode.
    fs::permissions(f / "READONLY.DAT", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(f / "FOLDER.DAT");
    ASSERT_EQ(::mkfifo((f / "FIFO.DAT").c_str(), 0644), 0);
    fs::create_symlink("READONLY.DAT", f / "LINK.DAT");
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"READONLY.DAT", "it is read-only: not replaced"},
        {"LINK.DAT", "it is read-only: not replaced"},
        {"FOLDER.DAT", "it is a folder"},
        {"FIFO.DAT", "it is not a regular file: not replaced"},
        {"NOFOLDER/X.DAT", "does not exist"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writeFileAtomically(f / c.name, "new", &error)) << c.name;
        // Only part of the message is compared, as it may hold more than the reason, such as the
        // path.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
    EXPECT_EQ(f.read("READONLY.DAT"), "kept");
    EXPECT_EQ(modeOf(f / "READONLY.DAT"), 0440u);
    EXPECT_TRUE(fs::is_fifo(f / "FIFO.DAT"));
    EXPECT_EQ(f.temporaries().size(), 0u);
}

TEST(AtomicFile, TheTemporaryFileHasTheTargetsModeFromTheStartAndTheModeIsKept) {
    // The group write bit in 0664 matters: under the common umask 022 a newly created file would
    // get 0644 instead, so the writer cannot rely on the mode it passes when creating the file.
    const mode_t modes[] = {0600, 0640, 0664, 0604};
    for (mode_t mode : modes) {
        Folder f;
        f.write("DATAFILE.DAT", "old");
        ASSERT_EQ(::chmod((f / "DATAFILE.DAT").c_str(), mode), 0);
        StagedFile staged;
        std::string error;
        ASSERT_TRUE(staged.stage(f / "DATAFILE.DAT", "new", &error)) << error;
        // The temporary name is not handed out by stage(), so it is found by listing the folder
        // between stage and commit. The size check must come before temps[0] is used.
        const std::vector<std::string> temps = f.temporaries();
        ASSERT_EQ(temps.size(), 1u);
        EXPECT_EQ(modeOf(f / temps[0]), mode) << std::oct << mode;
        EXPECT_EQ(f.read("DATAFILE.DAT"), "old");  // nothing replaced before the commit
        ASSERT_TRUE(staged.commit(&error)) << error;
        EXPECT_EQ(modeOf(f / "DATAFILE.DAT"), mode) << std::oct << mode;
        EXPECT_EQ(f.read("DATAFILE.DAT"), "new");
        EXPECT_EQ(f.names(), std::vector<std::string>{"DATAFILE.DAT"});
    }
    // A staged file given up leaves nothing behind.
    Folder f;
    {
        // The inner scope ends without a commit, so the destructor has to remove the temporary
        // file. NEW.DAT never existed, hence the folder must be empty afterwards.
        StagedFile staged;
        ASSERT_TRUE(staged.stage(f / "NEW.DAT", "new", nullptr));
        EXPECT_EQ(f.temporaries().size(), 1u);
    }
    EXPECT_TRUE(f.names().empty());
}

TEST(AtomicFile, AFileWrittenInPiecesReplacesItsTargetOnlyWhenFinished) {
    Folder f;
    f.write("OUT.CSV", "old");
    {
        OutputStream out((f / "OUT.CSV").string(), stdout);
        std::string error;
        ASSERT_TRUE(out.write("first,", &error)) << error;
        ASSERT_TRUE(out.write("second", &error)) << error;
        // The pieces gather in the temporary file, so a reader of OUT.CSV still sees the old
        // content until finish().
        EXPECT_EQ(f.read("OUT.CSV"), "old");
        EXPECT_EQ(f.temporaries().size(), 1u);
        ASSERT_TRUE(out.finish(&error)) << error;
    }
    EXPECT_EQ(f.read("OUT.CSV"), "first,second");
    EXPECT_EQ(f.temporaries().size(), 0u);
    // Given up half way (a failed run), the old file stays and nothing is left.
    {
        OutputStream out((f / "OUT.CSV").string(), stdout);
        ASSERT_TRUE(out.write("half", nullptr));
    }
    EXPECT_EQ(f.read("OUT.CSV"), "first,second");
    EXPECT_EQ(f.names(), std::vector<std::string>{"OUT.CSV"});
    // A write that fails (the seam) removes its temporary file at once.
    StagedFile staged;
    std::string error;
    // With the last argument true, opening still succeeds and the failure shows up at the first
    // append.
    ASSERT_TRUE(staged.open(f / "OUT.CSV", &error, true)) << error;
    EXPECT_FALSE(staged.append("new bytes", &error));
    EXPECT_NE(error.find("simulated write failure"), std::string::npos) << error;
    // Checked while the object is still in scope, so the cleanup cannot be the destructor's work.
    EXPECT_FALSE(staged.staged());
    EXPECT_EQ(f.names(), std::vector<std::string>{"OUT.CSV"});
}

// A child that stages a file, is sent SIGTERM (and SIGINT) while the
// temporary file exists, then commits: the signal ends it only after the
// rename, so the file is whole and no temporary file is left.
TEST(AtomicFile, AnEndingSignalDuringAWriteTakesEffectOnlyAfterTheTemporaryFileIsGone) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        Folder f;
        f.write("DATAFILE.DAT", "old");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(sig, SIG_DFL);
            StagedFile staged;
            // The child leaves through _exit, since a normal return would run the destructor of
            // Folder and delete the folder the parent is about to inspect. Codes 3 and 4 tell
            // which step failed.
            if (!staged.stage(f / "DATAFILE.DAT", std::string(100000, 'n'), nullptr)) ::_exit(3);
            ::kill(::getpid(), sig);
            // The child cannot report checks to the parent's test run, so it leaves files as
            // evidence.
            f.write("STILL_ALIVE", "yes");  // the signal is held back
            if (!staged.commit(nullptr)) ::_exit(4);
            f.write("AFTER_COMMIT", "no");  // never reached: the signal ends it here
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // False if the child exited by itself. On Linux exit code 3 then prints as status 768,
        // which is 3 times 256.
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << " status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(f.read("STILL_ALIVE"), "yes");
        EXPECT_EQ(f.read("AFTER_COMMIT"), "<missing>");
        EXPECT_EQ(f.read("DATAFILE.DAT"), std::string(100000, 'n'));
        EXPECT_EQ(f.temporaries().size(), 0u) << "signal " << sig;
    }
}

TEST(AtomicFile, StaleTemporaryFilesAreRemovedOnlyWhenTheirProcessIsGone) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    // An exited child keeps its process id until it is waited for, so without this call the
    // process would still seem to exist.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    // The parent is a process that surely differs from this one and is normally still running.
    const std::string alive = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());

    Folder f;
    struct Case {
        std::string name;
        bool removed;
    };
    // A removable name is a target name, then .tmp-koru-, a process id, a dash and a number. Each
    // of the later rows breaks one part, down to the one with no target name before the marker.
    const std::vector<Case> cases = {
        {"DATAFILE.DAT.tmp-koru-" + dead + "-0", true},
        {"X.SNS.tmp-koru-" + dead + "-17", true},
        {"DATAFILE.DAT.tmp-koru-" + alive + "-0", false},  // its process lives
        {"DATAFILE.DAT.tmp-koru-" + self + "-0", false},   // our own
        {"DATAFILE.DAT.tmp-koru-" + dead, false},          // not of the pattern
        {"DATAFILE.DAT.tmp-koru-x" + dead + "-0", false},
        {"DATAFILE.DAT.tmp" + dead + "_0", false},
        {".tmp-koru-" + dead + "-0", false},
        {"DATAFILE.DAT", false},
    };
    for (const Case& c : cases) f.write(c.name, "x");
    fs::create_directory(f / ("DIR.tmp-koru-" + dead + "-1"));  // only files are removed
    // Two is the number of rows marked true; the folder made above is not counted.
    EXPECT_EQ(removeStaleTemporaries(f.path), 2);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(f / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(f / ("DIR.tmp-koru-" + dead + "-1")));
}

TEST(AtomicFile, TheFailingWriteSeamReachesEveryWriter) {
    Folder f;
    f.write("SCREEN.PNG", "old png");
    f.write("OUT.PDF", "old pdf");
    f.write("DUMP.TXT", "old dump");
    RgbImage img;
    img.width = 2;
    img.height = 2;
    // Two by two pixels with three bytes each make 12 bytes.
    img.rgb.assign(12, 200);
    WriteFaults faults;
    faults.filePatterns = {"*.PNG", "*.PDF", "DUMP.TXT"};
    // The faults hold for the whole process and would spoil later tests if left on. Only EXPECT
    // checks stand between here and the reset, because a failing ASSERT would return before it.
    setProcessWriteFaults(faults);
    std::string error;
    EXPECT_FALSE(writePng(img, (f / "SCREEN.PNG").string(), &error));
    EXPECT_NE(error.find("simulated write failure"), std::string::npos) << error;
    EXPECT_FALSE(writePrintoutPdf({}, (f / "OUT.PDF").string(), nullptr, &error));
    EXPECT_NE(error.find("simulated write failure"), std::string::npos) << error;
    EXPECT_FALSE(writeFileAtomically(f / "DUMP.TXT", "new dump", &error));
    // OTHER.TXT matches none of the patterns, which shows that the fault picks files by name.
    EXPECT_TRUE(writeFileAtomically(f / "OTHER.TXT", "other", &error)) << error;
    setProcessWriteFaults(WriteFaults{});
    EXPECT_EQ(f.read("SCREEN.PNG"), "old png");
    EXPECT_EQ(f.read("OUT.PDF"), "old pdf");
    EXPECT_EQ(f.read("DUMP.TXT"), "old dump");
    EXPECT_EQ(f.temporaries().size(), 0u);
    // Without the fault the same writers replace their files.
    ASSERT_TRUE(writePng(img, (f / "SCREEN.PNG").string(), &error)) << error;
    // A PNG file starts with the byte 0x89, so the letters begin at index 1.
    EXPECT_EQ(f.read("SCREEN.PNG").substr(1, 3), "PNG");
    ASSERT_TRUE(writePrintoutPdf({}, (f / "OUT.PDF").string(), nullptr, &error)) << error;
    EXPECT_EQ(f.read("OUT.PDF").substr(0, 5), "%PDF-");
}

TEST(RegularFileRead, SpecialAndHugeFilesAreRefusedAtOnceWithTheReason) {
    Folder f;
    f.write("SMALL.DAT", "12345");
    ASSERT_EQ(::mkfifo((f / "FIFO.DAT").c_str(), 0644), 0);  // no writer: a read would hang
    // This device delivers zero bytes without end, so reading until the end of the file would
    // never finish.
    fs::create_symlink("/dev/zero", f / "ZERO.DAT");
    fs::create_directory(f / "FOLDER.DAT");
    struct Case {
        const char* name;
        uint64_t limit;
        const char* expected;  // "" = read
    };
    // The limit is inclusive: the five bytes of SMALL.DAT are read with limit 5 and refused with
    // limit 4.
    const Case cases[] = {
        {"SMALL.DAT", kReadLimitBytes, ""},
        {"SMALL.DAT", 5, ""},
        {"SMALL.DAT", 4, "it is larger than 4 bytes, the limit for the files read here"},
        {"FIFO.DAT", kReadLimitBytes, "it is not a regular file (a FIFO)"},
        {"ZERO.DAT", kReadLimitBytes, "it is not a regular file (a character device)"},
        {"FOLDER.DAT", kReadLimitBytes, "it is not a regular file (a folder)"},
        {"MISSING.DAT", kReadLimitBytes, "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto bytes = readRegularFile(f / c.name, &why, c.limit);
        if (std::string(c.expected).empty()) {
            ASSERT_TRUE(bytes) << c.name << ": " << why;
            EXPECT_EQ(*bytes, "12345");
        } else {
            EXPECT_FALSE(bytes) << c.name;
            // Here the whole message must match, unlike in the writer's tests, so changing its
            // wording means changing this table.
            EXPECT_EQ(why, c.expected) << c.name;
        }
    }
    // A sparse file just over the limit is refused from its size alone.
    fs::resize_file((f.write("HUGE.DAT", ""), f / "HUGE.DAT"), kReadLimitBytes + 1);
    std::string why;
    // No limit is passed, so the default one applies.
    EXPECT_FALSE(readRegularFile(f / "HUGE.DAT", &why));
    EXPECT_EQ(why, "it is larger than 64 MB, the limit for the files read here");
}

TEST(RegularFileRead, AByteOrderMarkIsDroppedOnlyAtTheStart) {
    // The literal is split because a hex escape takes every hex digit that follows, and the 2
    // would become part of \xBF.
    EXPECT_EQ(withoutByteOrderMark("\xEF\xBB\xBF" "2,1"), "2,1");
    EXPECT_EQ(withoutByteOrderMark("2,1\xEF\xBB\xBF"), "2,1\xEF\xBB\xBF");
    // Two of the mark's three bytes are not a mark, so they stay.
    EXPECT_EQ(withoutByteOrderMark("\xEF\xBB"), "\xEF\xBB");
    EXPECT_EQ(withoutByteOrderMark(""), "");
}

}  // namespace
}  // namespace koru
