// The launcher's sounds and its sound switch: every tone and beep is made
// only while soundOff is 0, and F2 (a key whose code ends in "<") read as a
// pending key at the moments of the title sets it for the rest of the run.
#pragma once

#include "launcher/launcher_state.h"
#include "platform/pc.h"

namespace koru {

// A tone of frequencyHz for `ticks` clock ticks (18.2 a second), unless the
// sound is off.
void launcherTone(Pc& pc, const LauncherState& state, double frequencyHz, double ticks);
// The beep, unless the sound is off.
void launcherBeep(Pc& pc, const LauncherState& state);
// Reads one pending key (never waits); F2 sets soundOff.
void checkSoundKey(Pc& pc, LauncherState& state);

}  // namespace koru
