// The drive map (KORU_DRIVES, KORU.DRV): loadDriveMap takes the file or
// refuses it with one line that names the file and the line, mapping
// nothing; a map it takes resolves every drive letter to a path.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fuzz/fuzz_support.h"
#include "platform/dos_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace koru;
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("koru-fuzz-drives-" + std::to_string(::getpid()) + ".DRV");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    DosFiles files;
    std::string error;
    if (!files.loadDriveMap(file, &error)) {
        fuzz::checkClearError(FatalError(error), file.string());
        fuzz::check(files.resolve("C:X.DAT") == std::filesystem::path("X.DAT"), "a refused map mapped a drive");
        return 0;
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) (void)files.resolve(std::string(1, letter) + ":\\DATA\\X.DAT");
    return 0;
}
