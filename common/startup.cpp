#include "common/startup.h"

#include "common/first_run.h"
#include "common/number_format.h"
#include "common/screen_kit.h"
#include "platform/atomic_file.h"

namespace koru {

Session startAnalysisProgram(Pc& pc, AnalysisProgram program) {
    Session s;
    s.program = program;
    Display& d = pc.display();
    d.setMode(0);
    d.resetTextWindow();
    d.clear();
    if (program == AnalysisProgram::Loopcheck) {
        d.locate(1, 1);
        d.showCursor(false);
    } else if (program == AnalysisProgram::Dualfn) {
        d.showCursor(false);
    }

    const std::string firstRun = openFirstRunDataFolder();
    SettingsRead read = readDisplaySettings(pc.files());
    s.display = read.settings;
    s.settingsNote = firstRun.empty() ? read.note : firstRun + (read.note.empty() ? "" : " " + read.note);
    s.dataFilePath = dataFilePath(s.display.dataPath);
    // Temporary files that a killed run left beside the data file.
    removeStaleTemporaries(pc.files().resolve(s.dataFilePath).parent_path());
    if (program != AnalysisProgram::Dualfn) s.textRowFactor = textRowFactor(s.display.graphicsMode);

    loadNetworkFunction(pc, s.dataFilePath, s.model);

    if (program == AnalysisProgram::Loopcheck)
        s.frequencyLabel = buildFrequencyLabel(s.model.params, FrequencyLabelForm::Prefix);
    else if (program == AnalysisProgram::Tolscan)
        s.frequencyLabel = buildFrequencyLabel(s.model.params, FrequencyLabelForm::Kilohertz);
    pc.setTitle(pc.programName() + " - " + s.model.sourceFile);
    return s;
}

void loadNetworkFunction(Pc& pc, const std::string& dosPath, NetworkFunction& model) {
    model = readNetworkFunction(pc.files(), dosPath);
}

bool saveNetworkFunction(Pc& pc, const std::string& dosPath, const NetworkFunction& model,
                         std::string* error) {
    return writeNetworkFunction(pc.files(), dosPath, model, error);
}

void writeHeaderLines(Display& d, const Session& session) {
    const ParameterBlock& p = session.model.params;
    const bool tol = session.program == AnalysisProgram::Tolscan;
    d.locate(22, 1);
    if (session.model.elementCount != 0) {
        d.print(tol ? "Output nodes   :" : "Output nodes    :");
        d.print(formatSingle(p[BlockEntry::OutputNodePlus]) + " - " + formatSingle(p[BlockEntry::OutputNodeMinus]));
        d.newLine();
    }
    d.print(tol ? "Function Degree:" : "Function Degree :");
    d.print(formatSingle(p[BlockEntry::FunctionDegree]));
    d.newLine();
}

void showSettingsNoteOnce(Pc& pc, Session& session) {
    if (session.settingsNote.empty()) return;
    writeLegendRow(pc.display(), " " + session.settingsNote + "  Press a key...");
    pc.display().setColor(NormalFg, NormalBg);
    session.settingsNote.clear();
    // The menu's own legend replaces the note on the next key; give the
    // user the chance to read it first.
    pc.waitKey();
}

void exitAnalysisProgram(Pc& pc, const Session& session, const NetworkFunction* toWrite) {
    std::string error;
    bool ok = toWrite == nullptr || saveNetworkFunction(pc, session.dataFilePath, *toWrite, &error);
    Display& d = pc.display();
    d.setColor(NormalFg, NormalBg);
    d.clear();
    // The error names the file already ("DATAFILE.DAT was not written: ...").
    if (!ok) throw FatalError(error + " (the old file is unchanged)");
}

}  // namespace koru
