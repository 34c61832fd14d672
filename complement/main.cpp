// dualfn: the complementary transfer function of a high-pass or low-pass
// network function.
#include <string>
#include <vector>

#include "common/screen_kit.h"
#include "common/startup.h"

int main(int argc, char** argv) {
    return koru::runProgram(argc, argv,
                            {"dualfn", "complementary transfer function of the function in DATAFILE.DAT"},
                            [](koru::Pc& pc) {
                                using namespace koru;
                                Session session = startAnalysisProgram(pc, AnalysisProgram::Dualfn);
                                session.model.params[11] = 0;
                                int selection = 1;
                                const std::vector<std::string> items = {"High Pass", "Low Pass", "Exit"};
                                for (;;) {
                                    Display& d = pc.display();
                                    d.resetTextWindow();
                                    d.showCursor(false);
                                    d.setColor(NormalFg, NormalBg);
                                    d.clear();
                                    d.setColor(HighlightFg, HighlightBg);
                                    d.locate(1, 1);
                                    d.print(std::string(80, ' '));
                                    writeAt(d, 1, 25, "*** COMPLEMENTARY FUNCTION *** ");
                                    d.setColor(NormalFg, NormalBg);
                                    writeAt(d, 8, 30, "  TYPE OF FUNCTION ");
                                    writeAt(d, 9, 26, rule(28));
                                    drawFrame(d, 10, 26, 14, 53);
                                    showSettingsNoteOnce(pc, session);
                                    int choice = runMenu(pc, items, selection, 10, 27, 3, 24, MenuFamily::Dualfn,
                                                         session.model.sourceFile);
                                    if (choice == 3) break;
                                    writeLegendRow(d, " This computation is not available yet.  Press a key...");
                                    pc.waitKey();
                                }
                                // Nothing was computed: the file is left as it is.
                                exitAnalysisProgram(pc, session, nullptr);
                            });
}
