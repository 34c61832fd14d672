// loopcheck: stability analysis of a network function (frequency response,
// Nyquist plot, margins, Nyquist criterion, realizability).
#include "stability/main_menu.h"

int main(int argc, char** argv) {
    return koru::runProgram(argc, argv,
                            {"loopcheck", "stability analysis of the network function in DATAFILE.DAT"},
                            [](koru::Pc& pc) {
                                koru::LoopcheckState state;
                                state.session = koru::startAnalysisProgram(pc, koru::AnalysisProgram::Loopcheck);
                                state.session.model.params[koru::BlockEntry::ProgramFlag] = 1;
                                koru::loadLoopcheckSettings(state);
                                // Esc at the question about a changed DATAFILE.DAT goes back.
                                do {
                                    koru::runLoopcheckMainMenu(pc, state);
                                    koru::storeLoopcheckSettings(state);
                                } while (!koru::exitAnalysisProgram(pc, state.session, &state.session.model));
                            });
}
