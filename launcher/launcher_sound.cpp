#include "launcher/launcher_sound.h"

namespace koru {

void launcherTone(Pc& pc, const LauncherState& state, double frequencyHz, double ticks) {
    if (state.soundOff == 0) pc.tone(frequencyHz, ticks);
}

void launcherBeep(Pc& pc, const LauncherState& state) {
    if (state.soundOff == 0) pc.beep();
}

void checkSoundKey(Pc& pc, LauncherState& state) {
    std::string key = pc.pollKey();
    // F2 is a zero and "<"; the key is recognised by its last character.
    if (!key.empty() && keys::last(key) == '<') state.soundOff = 1;
}

}  // namespace koru
