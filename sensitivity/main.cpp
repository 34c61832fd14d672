// tolscan: sensitivity of |H(jw)| and of the Q and wo of the poles and zeros
// to one circuit element, by the adjoint network method.
#include "sensitivity/main_menu.h"
#include "sensitivity/tolscan_session.h"

int main(int argc, char** argv) {
    return koru::runProgram(argc, argv,
                            {"tolscan", "sensitivity analysis of the circuit in DATAFILE.DAT and MATRIX.DAT"},
                            [](koru::Pc& pc) {
                                koru::TolscanState state;
                                state.session = koru::startAnalysisProgram(pc, koru::AnalysisProgram::Tolscan);
                                koru::loadTolscanData(pc, state);
                                // Esc at the question about a changed DATAFILE.DAT goes back.
                                do {
                                    koru::runTolscanMainMenu(pc, state);
                                    koru::storeTolscanSettings(state);
                                } while (!koru::exitAnalysisProgram(pc, state.session, &state.session.model));
                            });
}
