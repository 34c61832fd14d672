// The headless backend: keys from a key script, a virtual clock, nothing
// shown. It can also wrap another backend (terminal, window) that then shows
// the screen and plays the tones while the keys still come from the script.
//
// Delivery rules of a script (platform/key_script.h):
// - A plain key is delivered only to a wait for a key (Pc::waitKey, and the
//   reads of Pc::readLine). A check for a pending key (Pc::pollKey) never
//   gets it, so emptying the buffer never eats it.
// - A ~ key is delivered to whichever comes first: the next check for a
//   pending key or the next wait. Emptying the buffer discards the ~ keys
//   at the front of the script (they were "in the buffer").
// - snap takes the screen as it is when the key after it is delivered (or
//   when a wait finds the script used up).
// - A wait that finds the script used up throws ScriptEnded.
// - Virtual clock: tones and pauses take no real time; a pause ends early
//   only by a pending ~ key, which it consumes.
// - A program that checks for keys a million times in a row without any key
//   coming and without waiting would spin forever under a script: the run is
//   ended with a FatalError instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/key_script.h"

namespace koru {

// The script with its delivery rules, apart from any device.
class ScriptedKeys {
public:
    ScriptedKeys(std::vector<ScriptItem> items, std::function<void()> onSnap);

    // A pending ~ key or "" (never a plain key).
    std::string poll();
    // The next key of the script; throws ScriptEnded when none is left.
    std::string wait();
    // Discards the ~ keys at the front.
    void flush();
    // Consumes a pending ~ key; true when there was one (ends a pause).
    bool takeBusyKey();
    bool usedUp() const;

private:
    // Takes the snaps before the next key; returns the index of that key or
    // items_.size() when none is left.
    size_t nextKeyIndex() const;
    void takeSnapsBefore(size_t keyIndex);

    std::vector<ScriptItem> items_;
    size_t next_ = 0;
    std::function<void()> onSnap_;
};

// Polls in a row without a key before a scripted run is stopped.
inline constexpr uint64_t kMaxIdlePolls = 1000000;

// The headless backend over a script. shownOn, when given, shows the screen
// and plays the tones (its own keys are not read).
std::unique_ptr<Backend> makeHeadlessBackend(std::vector<ScriptItem> script, std::function<void()> onSnap,
                                             std::unique_ptr<Backend> shownOn = nullptr);

}  // namespace koru
