// What the browser build has not: the plugins (the window, the printout
// pictures) and PNG files. Each says so where a run asks for it; the
// terminal and the window are not in its table of backends
// (platform/backend_table.cpp).
#include <string>

#include "platform/pc.h"
#include "platform/plugin.h"
#include "platform/png.h"

namespace koru {

namespace {

const char* const kNoPng = "PNG files are not written in the browser build (the page's canvas shows the screen)";

bool noPng(std::string* why) {
    if (why) *why = kNoPng;
    return false;
}

}  // namespace

void* pluginEntry(const std::string& name, const char*, std::string* error) {
    if (error) *error = "plugins (" + name + ") are absent in the browser build";
    return nullptr;
}

void addPluginFolder(const std::string&) {}

bool encodePng(const RgbImage&, std::string&, std::string* why) { return noPng(why); }

bool encodeGreyPng(int, int, const uint8_t*, size_t, bool, std::string&, std::string* why) { return noPng(why); }

bool writePng(const RgbImage&, const std::string&, std::string* error) { return noPng(error); }

bool writeScreenPng(const Display&, const std::string&, std::string* error) { return noPng(error); }

}  // namespace koru
