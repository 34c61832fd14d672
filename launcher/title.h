// The title: KORU.PCW, the picture animation with its sounds and scrolls,
// and the title texts inside the exploded frame.
#pragma once

#include <string>
#include <vector>

#include "launcher/launcher_state.h"
#include "platform/pc.h"

namespace koru {

inline constexpr int kTitleTextCount = 27;   // texts in KORU.PCW
inline constexpr int kTitleShownRows = 24;   // texts 1 ... 24 are shown

// The 27 texts of a title picture file's bytes (read with the data-file
// item rules, so a text holding a comma must be quoted). A file that ends
// early or holds a malformed item keeps the texts read before the fault,
// the rest are blank, and `note` tells what was wrong (file, line, item).
std::vector<std::string> parseTitlePicture(const std::string& bytes, const std::string& fileLabel,
                                           std::string& note);

// Reads KORU.PCW from the current directory into the state. A missing file
// gives 27 blank texts (a plain title without the picture) and no note.
void readTitlePicture(Pc& pc, LauncherState& state);

// The animation phases 1 ... 7 (F2 read after every step of phase 1).
void playTitleAnimation(Pc& pc, LauncherState& state);

// The title texts at rows 4 ... 24 inside the exploded frame (colours
// 12 on 9), and the picture note, if any, on row 25.
void writeTitleTexts(Pc& pc, const LauncherState& state);

// The texts of the title screen that name the programs, by row (4 ... 24,
// "" for an empty row); each starts at column 11.
const std::vector<std::string>& titleScreenTexts();

// Main menu item 1 (the sibling program NODAL.EXE).
inline const std::string kCircuitAnalysisItem = " Circuit Analysis";

}  // namespace koru
