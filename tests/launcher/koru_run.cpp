/*
 * Prepares the folder of a scripted koru run, with the title picture on request and shell scripts
 * that log their own start.
 */
#include "koru_run.h"

#include <filesystem>

namespace koru::test {

KoruRun::KoruRun(bool picture) : ProgramRun("koru") {
    if (picture)
        std::filesystem::copy_file(std::filesystem::path(KORU_EXAMPLES) / "KORU.PCW", dir() / "KORU.PCW");
}

void KoruRun::standIn(const std::string& name) const {
    write(name,
          "#!/bin/sh\n"
          "echo " + name + " >> CHILDREN.LOG\n"
          "cat CARD____.DAT >> CHILDREN.LOG\n",
          true);
}

}  // namespace koru::test
