/*
 * Gives a program started outside its data a working folder by changing the current folder of the
 * whole process. openFirstRunDataFolder checks the current folder, finds the installed examples,
 * has makeDataFolder copy them if the data folder is missing, and then moves there. File system
 * failures along this path are mostly collected in an error_code and turned into text for the
 * user.
 */
#include "common/first_run.h"

#include <cctype>
#include <cstdlib>
#include <unistd.h>
#include <system_error>

#include "platform/text_case.h"

namespace koru {

namespace fs = std::filesystem;

namespace {

// A file of this name in the folder, matched without regard to case as the
// programs match their DOS names.
bool holdsFile(const fs::path& folder, const std::string& upperName) {
    // upperName must already be in upper case. A folder that cannot be opened yields no entries
    // and counts as not holding the file.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (upperCase(e.path().filename().string()) == upperName) return true;
    }
    return false;
}

// The folder as the user knows it: ~ for the home folder.
std::string shortName(const fs::path& folder) {
    const std::string name = folder.string();
    const char* home = std::getenv("HOME");
    // The added slash keeps a home of /home/u from matching /home/u2/koru, while /home/u/koru
    // becomes ~/koru.
    if (home && *home && name.rfind(std::string(home) + "/", 0) == 0) return "~" + name.substr(std::string(home).size());
    return name;
}

}  // namespace

std::string makeDataFolder(const fs::path& examples, const fs::path& folder) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is missing can be told from
    // a name that does not exist.
    const fs::file_status there = fs::symlink_status(folder, ec);
    if (fs::is_symlink(there)) {
        if (!fs::exists(folder, ec)) return "it is a link to a missing folder (" + fs::read_symlink(folder, ec).string() + ")";
    } else if (fs::exists(there) && !fs::is_directory(there)) {
        return "a file of that name is in the way";
    }
    // A bare name such as "koru" has an empty parent path, which stands for the current folder.
    const fs::path parent = folder.parent_path().empty() ? fs::path(".") : folder.parent_path();
    fs::create_directories(parent, ec);
    if (ec) return ec.message();
    // Being in the same parent folder allows a plain rename at the end, and the process id keeps
    // two programs started together apart.
    const fs::path temporary = parent / (folder.filename().string() + ".tmp-koru-" + std::to_string(::getpid()) + "-0");
    fs::remove_all(temporary, ec);
    fs::create_directory(temporary, ec);
    if (!ec) fs::copy(examples, temporary, fs::copy_options::recursive, ec);
    // The installed copies are read-only for the user: the programs write
    // their files back.
    if (!ec) {
        for (fs::recursive_directory_iterator it(temporary, ec), end; !ec && it != end; it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
    if (!ec) fs::rename(temporary, folder, ec);
    if (ec) {
        // The message is taken first because remove_all overwrites ec.
        const std::string why = ec.message();
        fs::remove_all(temporary, ec);
        return why;
    }
    return "";
}

fs::path installedExamples() {
    std::error_code ec;
    // Follows the Linux link to the running program: /usr/bin/tolscan leads to
    // /usr/share/koru/examples.
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec || exe.parent_path().filename() != "bin") return {};
    const fs::path examples = exe.parent_path().parent_path() / "share" / "koru" / "examples";
    return fs::is_directory(examples, ec) ? examples : fs::path();
}

fs::path firstRunDataFolder() {
    // A variable that is set but empty counts as unset; without HOME the folder is placed under
    // the current one.
    if (const char* home = std::getenv("KORU_HOME"); home && *home) return home;
    const char* user = std::getenv("HOME");
    return fs::path(user && *user ? user : ".") / "koru";
}

std::string openFirstRunDataFolder() {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (ec || holdsFile(here, "DATAFILE.DAT") || holdsFile(here, "CARD____.DAT")) return "";
    const fs::path examples = installedExamples();
    if (examples.empty()) return "";
    const fs::path folder = firstRunDataFolder();
    std::string made;
    // An existing folder is opened as it is, with nothing copied into it.
    if (!fs::is_directory(folder, ec)) {
        const std::string why = makeDataFolder(examples, folder);
        if (!why.empty()) return "No data files here; " + shortName(folder) + " could not be made: " + why;
        made = " (made from the examples)";
    }
    fs::current_path(folder, ec);
    if (ec) return "No data files here; " + shortName(folder) + " cannot be opened: " + ec.message();
    return "Opened the data folder " + shortName(folder) + made + ".";
}

}  // namespace koru
