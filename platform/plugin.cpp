/*
 * Turns a library name and a symbol into an address, opening the shared library with dlopen on
 * first use and keeping its handle in a map for later calls. One mutex guards both that map and
 * the list of added folders, so a folder helps only the libraries not yet loaded when it is added.
 */
#include "platform/plugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace koru {

namespace {

std::mutex& pluginMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::string>& extraFolders() {
    static std::vector<std::string> folders;
    return folders;
}

// The caller holds pluginMutex(), since the added folders are read here without locking. They come
// first; /opt/k/bin/prog then adds /opt/k/bin and /opt/k/lib/koru.
std::vector<std::string> pluginFolders() {
    std::vector<std::string> folders = extraFolders();
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) {
        folders.push_back(exe.parent_path().string());
        folders.push_back((exe.parent_path().parent_path() / "lib" / "koru").string());
    }
    return folders;
}

}  // namespace

void addPluginFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(pluginMutex());
    extraFolders().push_back(folder);
}

void* pluginEntry(const std::string& name, const char* symbol, std::string* error) {
    std::lock_guard<std::mutex> lock(pluginMutex());
    static std::map<std::string, void*> loaded;
    // A new name gets a null handle, which a failed search leaves in place, so the next call
    // searches again.
    void*& handle = loaded[name];
    if (!handle) {
        const std::vector<std::string> folders = pluginFolders();
        std::string looked;
        for (const std::string& folder : folders) {
            const std::string path = folder + "/" + name + ".so";
            // An unreadable file moves on to the next folder, but one that dlopen refuses ends the
            // search.
            if (::access(path.c_str(), R_OK) != 0) {
                looked += (looked.empty() ? "" : ", ") + folder;
                continue;
            }
            handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* why = ::dlerror();
                if (error) *error = "cannot load " + path + ": " + (why ? why : "unknown reason");
                return nullptr;
            }
            break;
        }
        if (!handle) {
            if (error) *error = name + ".so is not installed (looked in " + looked + ")";
            return nullptr;
        }
    }
    void* entry = ::dlsym(handle, symbol);
    if (!entry && error) *error = name + ".so has no " + symbol;
    return entry;
}

}  // namespace koru
