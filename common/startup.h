// Start-up and exit of an analysis program (tolscan, loopcheck, dualfn):
// text mode, CARD____.DAT, DATAFILE.DAT, the frequency label, the header
// lines of the main screens, and the write-back on exit.
#pragma once

#include <string>

#include "common/network_function.h"
#include "common/settings.h"
#include "platform/pc.h"

namespace koru {

enum class AnalysisProgram { Tolscan, Loopcheck, Dualfn };

// What the common start-up gives a program; lives for the whole run.
struct Session {
    AnalysisProgram program = AnalysisProgram::Loopcheck;
    NetworkFunction model;
    DisplaySettings display;
    std::string dataFilePath;  // dataPath + "DATAFILE.DAT"
    float textRowFactor = 1.0f;
    std::string frequencyLabel;
    // Set when CARD____.DAT could not be read: the legend row says so once.
    std::string settingsNote;
};

// Start-up steps: text mode and clear (loopcheck: cursor to 1,1 hidden;
// dualfn: cursor hidden), CARD____.DAT (defaults when it is missing),
// dataFilePath, textRowFactor, DATAFILE.DAT, the frequency label. The
// program-specific steps after the read are the caller's. A missing or
// malformed DATAFILE.DAT is a FatalError naming file, line and item.
Session startAnalysisProgram(Pc& pc, AnalysisProgram program);

// Reads a network-function file into `model` (replacing it entirely).
// Throws FatalError with a message naming file, line and item.
void loadNetworkFunction(Pc& pc, const std::string& dosPath, NetworkFunction& model);

// Writes `model` to a network-function file, atomically. Returns false and
// sets `error` when the file could not be written (the old one stays whole).
bool saveNetworkFunction(Pc& pc, const std::string& dosPath, const NetworkFunction& model,
                         std::string* error = nullptr);

// Output-node and degree lines from row 22, column 1 (tolscan, loopcheck).
void writeHeaderLines(Display& d, const Session& session);

// Shows the start-up note (if any) on the legend row once and clears it.
void showSettingsNoteOnce(Pc& pc, Session& session);

// Exit sequence: write `toWrite` to dataFilePath (unless null), colours
// 7 on 8, clear the screen. A failed write is a FatalError after the screen
// is cleared, so the user learns that DATAFILE.DAT was not replaced.
void exitAnalysisProgram(Pc& pc, const Session& session, const NetworkFunction* toWrite);

}  // namespace koru
