// Starting the sibling programs and the shell from the main menu. The
// programs are not part of the suite: koru passes their bare names to the
// command processor (which looks in the current directory and along the
// command search path) and waits until they end.
#pragma once

#include <string>

#include "launcher/launcher_state.h"
#include "platform/pc.h"

namespace koru {

// Runs `name` and waits. A program that cannot be found or started gets a
// message on the cleared screen and a key wait; returns false then.
bool startChildProgram(Pc& pc, const LauncherState& state, const std::string& name);

// Clears the screen, tells how to come back and runs the user's shell;
// sets 80 x 25 text mode again afterwards.
void startShell(Pc& pc, const LauncherState& state);

// The first line of the message shown when a child cannot be started.
std::string childNotFoundText(const std::string& name);

}  // namespace koru
