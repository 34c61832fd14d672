#include "common/first_run.h"

#include <cctype>
#include <cstdlib>
#include <system_error>

#include "platform/text_case.h"

namespace koru {

namespace fs = std::filesystem;

namespace {

// A file of this name in the folder, matched without regard to case as the
// programs match their DOS names.
bool holdsFile(const fs::path& folder, const std::string& upperName) {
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
    if (home && *home && name.rfind(std::string(home) + "/", 0) == 0) return "~" + name.substr(std::string(home).size());
    return name;
}

}  // namespace

fs::path installedExamples() {
    std::error_code ec;
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec || exe.parent_path().filename() != "bin") return {};
    const fs::path examples = exe.parent_path().parent_path() / "share" / "koru" / "examples";
    return fs::is_directory(examples, ec) ? examples : fs::path();
}

fs::path firstRunDataFolder() {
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
    if (!fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        if (!ec) fs::copy(examples, folder, fs::copy_options::recursive, ec);
        if (ec) return "No data files here; " + shortName(folder) + " could not be made: " + ec.message();
        // The installed copies are read-only for the user: the programs
        // write their files back.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder, ec))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
        made = " (made from the examples)";
    }
    fs::current_path(folder, ec);
    if (ec) return "No data files here; " + shortName(folder) + " cannot be opened: " + ec.message();
    return "Opened the data folder " + shortName(folder) + made + ".";
}

}  // namespace koru
