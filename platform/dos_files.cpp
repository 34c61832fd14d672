/*
 * Turns DOS-style names into host paths and does the reading, writing, listing and free-space
 * queries on them. File operations pass their name through resolve, which picks a base folder from
 * the drive map and then walks the name component by component against the disk. Patterns are
 * first split into folder and name, so wildcards reach only the matcher and never resolve. The
 * drive map is the state behind name lookup, so drives must be mapped before names that use them
 * are resolved.
 */
#include "platform/dos_files.h"
#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "platform/printable.h"
#include "platform/text_case.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace koru {

namespace fs = std::filesystem;

namespace {

bool hasDrive(const std::string& name) {
    // The cast keeps bytes above 127 from reaching isalpha as negative values, which would be
    // undefined behaviour.
    return name.size() >= 2 && name[1] == ':' && std::isalpha(uint8_t(name[0]));
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Empty parts are dropped, so leading, trailing and doubled separators vanish: "\WORK\\A.DAT"
// gives WORK and A.DAT. The caller must therefore notice a leading "/" itself.
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (isSeparator(c)) {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// An existing entry of folder whose name equals name without regard to case
// (an exact match first); nullopt when there is none.
std::optional<std::string> findNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    fs::path dir = folder.empty() ? fs::path(".") : folder;
    // The exact name wins and saves scanning the folder.
    if (fs::exists(dir / name, ec)) return name;
    std::optional<std::string> found;
    // A folder that cannot be opened ends the loop at once and counts as no match.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (equalsNoCase(entry, name)) {
            // Several names differing only in case: take the first in order.
            if (!found || entry < *found) found = entry;
        }
    }
    return found;
}

std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

std::string trim(std::string s) {
    s = trimRight(std::move(s));
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

}  // namespace

DosFiles::DosFiles() = default;

void DosFiles::mapDrive(char letter, const fs::path& folder) {
    drives_[upperCase(letter)] = folder;
}

bool DosFiles::loadDriveMap(const fs::path& settingsFile, std::string* error) {
    std::string why;
    const std::optional<std::string> bytes = readRegularFile(settingsFile, &why);
    if (!bytes) {
        if (error) *error = shortItem(settingsFile.string()) + ": cannot be read: " + why;
        return false;
    }
    // A byte order mark left in place would become part of the first line's drive letter.
    std::istringstream in{std::string(withoutByteOrderMark(*bytes))};
    // Mappings collect here first, so a malformed line further down leaves drives_ untouched. If a
    // letter occurs twice, the later line wins.
    std::map<char, fs::path> found;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        size_t eq = t.find('=');
        std::string left = eq == std::string::npos ? "" : trim(t.substr(0, eq));
        if (!left.empty() && left.back() == ':') left.pop_back();
        // Without a "=", left is empty and the first test already rejects the line, so the substr
        // on eq + 1 is not reached.
        if (left.size() != 1 || !std::isalpha(uint8_t(left[0])) || trim(t.substr(eq + 1)).empty()) {
            if (error)
                *error = settingsFile.string() + " line " + std::to_string(number) +
                         ": expected LETTER=folder, found '" + printableText(t) + "'";
            return false;
        }
        fs::path folder = trim(t.substr(eq + 1));
        // A relative folder is taken from the folder of the settings file.
        if (folder.is_relative()) folder = settingsFile.parent_path() / folder;
        found[upperCase(left[0])] = folder;
    }
    // Merges into the existing map: letters the file does not mention keep their earlier folder.
    for (auto& [letter, folder] : found) drives_[letter] = folder;
    return true;
}

// Builds the path from left to right. With C mapped to /data and a folder /data/WORK on disk,
// "C:\work\new.dat" becomes /data/WORK/new.dat: "work" takes the spelling on disk, while
// "new.dat", not found, stays as typed.
fs::path DosFiles::resolve(const std::string& dosNameIn) const {
    std::string name = trimRight(dosNameIn);
    fs::path base;  // empty: the current directory
    std::string rest = name;
    if (hasDrive(name)) {
        char letter = upperCase(name[0]);
        auto it = drives_.find(letter);
        // An unmapped letter leaves base empty, which means the current directory.
        if (it != drives_.end()) base = it->second;
        rest = name.substr(2);
    } else if (!name.empty() && name[0] == '/') {
        base = "/";  // a host path
    }
    fs::path result = base;
    bool matching = true;  // components are matched while they exist
    for (const std::string& part : components(rest)) {
        if (part == ".") continue;
        if (part == "..") {
            // The ".." is kept in the path instead of removing the previous component, because the
            // two differ when that component is a symbolic link.
            result = result.empty() ? fs::path("..") : result / "..";
            continue;
        }
        std::string use = part;
        if (matching) {
            auto found = findNoCase(result, part);
            // After the first component that does not exist, nothing below it can be matched, so
            // the rest is appended as given without further folder scans.
            if (found) use = *found;
            else matching = false;
        }
        result = result.empty() ? fs::path(use) : result / use;
    }
    // Names such as "", "." or an unmapped "C:" add no component, yet callers need a usable path.
    if (result.empty()) result = ".";
    return result;
}

bool DosFiles::exists(const std::string& dosName) const {
    std::error_code ec;
    return fs::exists(resolve(dosName), ec);
}

std::optional<std::string> DosFiles::read(const std::string& dosName, std::string* why) const {
    return readRegularFile(resolve(dosName), why);
}

std::string DosFiles::writeFailureReason(const std::string& dosName, const std::string& error) const {
    // The error names the file replaced: the name itself or, through a
    // link, the link's final target.
    const fs::path named = resolve(dosName);
    // Starts as the named path, so there is a sensible value to compare even if no other target is
    // found.
    fs::path target = named;
    finalTarget(named, target, nullptr);
    for (const fs::path& p : {named, target}) {
        const std::string lead = writeErrorLead(p);
        // Searching backwards from position 0 makes this a pure prefix test. An error with neither
        // lead is returned whole.
        if (error.rfind(lead, 0) == 0) return error.substr(lead.size());
    }
    return error;
}

bool DosFiles::writeAtomic(const std::string& dosName, const std::string& bytes, std::string* error) const {
    const fs::path target = resolve(dosName);
    return writeFileAtomically(target, bytes, error, faults_.fails(target));
}

namespace {

// Splits "C:\RESULTS\*.??C" into the folder part ("C:\RESULTS\") and the
// name pattern ("*.??C").
void splitPattern(const std::string& pattern, std::string& folder, std::string& name) {
    size_t cut = pattern.find_last_of("\\/");
    if (cut != std::string::npos) {
        folder = pattern.substr(0, cut + 1);
        name = pattern.substr(cut + 1);
    } else if (hasDrive(pattern)) {
        folder = pattern.substr(0, 2);
        name = pattern.substr(2);
    } else {
        folder.clear();
        name = pattern;
    }
}

// On a mismatch the last '*' takes one more character and matching restarts behind it. For "*.C"
// and "A.B.C", the first dot matches but C against B fails, so the star grows to "A.B" and the
// final ".C" fits. Earlier stars need no retry, since the last one can absorb whatever they left.
bool globMatch(const char* p, const char* n) {
    // Iterative matching with one back-tracking point for the last '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p && upperCase(*p) == upperCase(*n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    // Leftover pattern means failure: "A?" does not match "A", as '?' needs a character.
    return *p == '\0';
}

}  // namespace

// "DATA.*" fails against "DATA" at first for want of a dot, then matches as plain "DATA". Likewise
// "*.*" takes every name.
bool matchDosPattern(const std::string& pattern, const std::string& name) {
    if (globMatch(pattern.c_str(), name.c_str())) return true;
    // As in DOS, "NAME.*" also takes a name without an extension.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return globMatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    return false;
}

std::vector<std::string> DosFiles::list(const std::string& dosPattern) const {
    std::string folderPart, namePattern;
    splitPattern(trimRight(dosPattern), folderPart, namePattern);
    // A bare folder such as "C:" or "DATA\" lists all its regular files.
    if (namePattern.empty()) namePattern = "*";
    fs::path folder = folderPart.empty() ? fs::path(".") : resolve(folderPart);
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so an entry that cannot be examined is skipped without ending the
        // loop over the folder.
        std::error_code ec2;
        if (!it->is_regular_file(ec2)) continue;
        std::string entry = it->path().filename().string();
        if (matchDosPattern(namePattern, entry)) names.push_back(entry);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string ua = upperCase(a), ub = upperCase(b);
        // Names equal apart from case fall back to byte order, which keeps the result independent
        // of the order the directory yields them.
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

uint64_t DosFiles::freeSpace(const std::string& dosPattern) const {
    std::string folderPart, namePattern;
    splitPattern(trimRight(dosPattern), folderPart, namePattern);
    // Only the folder is queried, so the file named need not exist.
    fs::path folder = folderPart.empty() ? fs::path(".") : resolve(folderPart);
    std::error_code ec;
    auto info = fs::space(folder, ec);
    if (ec) return 0;
    // The space open to an unprivileged process, which can be less than the total free space.
    return info.available;
}

}  // namespace koru
