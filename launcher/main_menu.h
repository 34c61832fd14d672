// The main menu: starts the sibling programs NODAL.EXE, POLYX.EXE and
// VEKTOR.EXE and the command shell, and redraws itself after each one.
// It always opens on its first item.
#pragma once

#include <string>
#include <vector>

#include "common/screen_kit.h"
#include "launcher/launcher_state.h"
#include "platform/pc.h"

namespace koru {

std::vector<std::string> mainMenuItems();

// The main menu as data: mainMenuItems() in the frame growMenuFrame
// (17, 10, 0) ends on.
Menu launcherMainMenu();

// Runs until " Exit to DOS" or Esc; leaves the screen cleared in 7 on 8.
void runMainMenu(Pc& pc, LauncherState& state);

}  // namespace koru
