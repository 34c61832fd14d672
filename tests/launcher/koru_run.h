// Scripted runs of the koru binary in a fresh folder: the key script, the
// screens, the sound log and the files koru leaves behind.
#pragma once

#include "support/program_run.h"

namespace koru::test {

class KoruRun : public ProgramRun {
public:
    // A new empty folder; with `picture` a copy of examples/KORU.PCW in it.
    explicit KoruRun(bool picture = true);

    // Writes a stand-in child program: a shell script that appends its name
    // and the CARD____.DAT it sees to CHILDREN.LOG.
    void standIn(const std::string& name) const;

    // Runs koru with the key script; `env` is put in front of the command.
    int run(const std::string& keys, const std::string& env = "") { return ProgramRun::run(keys, "", env); }
};

}  // namespace koru::test
