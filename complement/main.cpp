// dualfn: the complementary transfer function of a high-pass or low-pass
// network function.
#include <optional>

#include "common/startup.h"
#include "complement/dualfn_state.h"
#include "complement/menu_screen.h"

int main(int argc, char** argv) {
    return koru::runProgram(
        argc, argv,
        {"dualfn", "complementary transfer function of the function in DATAFILE.DAT"},
        [](koru::Pc& pc) {
            using namespace koru;
            DualfnState state;
            state.session = startAnalysisProgram(pc, AnalysisProgram::Dualfn);
            state.session.model.params[BlockEntry::ProgramFlag] = 0;
            // Only a computed complement is written back, the file it
            // replaces kept as DATAFILE.BAK. Esc at the question about a
            // changed DATAFILE.DAT goes back to the menu.
            for (;;) {
                runDualfnMenu(pc, state);
                const std::optional<NetworkFunction> save = modelToSave(state);
                if (exitAnalysisProgram(pc, state.session, save ? &*save : nullptr, ExitBackup::KeepReplacedFile))
                    break;
            }
        });
}
