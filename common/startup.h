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
    // DATAFILE.DAT as this program last read or wrote it. When the file
    // holds other bytes at the next write, another program has changed it
    // meanwhile (two programs in one data folder) and it is not replaced
    // without asking.
    std::string dataFileBytes;
};

// Start-up steps: text mode and clear (loopcheck: cursor to 1,1 hidden;
// dualfn: cursor hidden), CARD____.DAT (defaults when it is missing),
// dataFilePath, textRowFactor, DATAFILE.DAT, the frequency label. The
// program-specific steps after the read are the caller's. A missing or
// malformed DATAFILE.DAT is a FatalError naming file, line and item (and,
// when CARD____.DAT's data path was refused, that refusal).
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

// True when DATAFILE.DAT now holds other bytes than this program last read
// or wrote there (a file that is gone has nothing to lose: false).
bool dataFileChangedElsewhere(Pc& pc, const Session& session);

// Writes `model` to DATAFILE.DAT during the run (before a comparison or an
// overlay load) and remembers the bytes. A file changed by another program
// is not replaced: false with "DATAFILE.DAT was changed by another
// program: not replaced" (the question is asked at Exit).
bool saveDataFile(Pc& pc, Session& session, const NetworkFunction& model, std::string* error);

// The files kept beside DATAFILE.DAT, in the data folder.
inline constexpr const char* kBackupFileName = "DATAFILE.BAK";  // what dualfn replaced
inline constexpr const char* kOtherFileName = "DATAFILE.OTH";   // another program's version, replaced
inline constexpr const char* kNewFileName = "DATAFILE.NEW";     // this program's version, not written over it

// What dualfn's Exit writes besides: the file it replaces is kept as
// DATAFILE.BAK first (the circuit's element table is gone from the new one).
enum class ExitBackup { None, KeepReplacedFile };

// Exit sequence: write `toWrite` to dataFilePath (unless null), colours
// 7 on 8, clear the screen. A failed write is a FatalError after the screen
// is cleared, so the user learns that DATAFILE.DAT was not replaced.
//
// When another program has changed DATAFILE.DAT since this one read it,
// rows 24 and 25 ask first: R replaces it and keeps the other version as
// DATAFILE.OTH; K keeps it and writes this program's version as
// DATAFILE.NEW; Esc goes back (returns false, nothing written: the caller
// shows its main menu again). Whatever is kept beside is said in the exit
// note (Pc::setExitNote). Returns true when the program is to end.
bool exitAnalysisProgram(Pc& pc, Session& session, const NetworkFunction* toWrite,
                         ExitBackup backup = ExitBackup::None);

}  // namespace koru
