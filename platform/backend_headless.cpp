/*
 * Plays a key script as if it were a keyboard and, when given a second backend, forwards screen,
 * sound and title calls to it. One index into the script is the shared state: looking for the next
 * key leaves it alone, and only delivering or discarding a key, or a wait at the end of the
 * script, moves it. Snaps in front of a key therefore run at that moment, not when the key is
 * first looked for.
 */
#include "platform/backend_headless.h"

#include <string>

#include "platform/pc.h"

namespace koru {

ScriptedKeys::ScriptedKeys(std::vector<ScriptItem> items, std::function<void()> onSnap)
    : items_(std::move(items)), onSnap_(std::move(onSnap)) {}

size_t ScriptedKeys::nextKeyIndex() const {
    size_t i = next_;
    while (i < items_.size() && items_[i].kind == ScriptItem::Kind::Snap) ++i;
    return i;
}

// keyIndex must come from nextKeyIndex(), so that everything stepped over here is a snap. Since
// next_ moves past each one, no snap is taken twice.
void ScriptedKeys::takeSnapsBefore(size_t keyIndex) {
    for (; next_ < keyIndex; ++next_)
        if (onSnap_) onSnap_();
}

std::string ScriptedKeys::poll() {
    size_t k = nextKeyIndex();
    if (k >= items_.size() || !items_[k].busy) return "";
    takeSnapsBefore(k);
    return items_[next_++].key;
}

std::string ScriptedKeys::wait() {
    size_t k = nextKeyIndex();
    // Before the end check, so that snaps after the last key are still taken before ScriptEnded is
    // thrown.
    takeSnapsBefore(k);
    if (k >= items_.size()) throw ScriptEnded{};
    return items_[next_++].key;
}

// With ~a, snap, ~b, snap, c the first three items go; next_ stays on the second snap, which is
// taken when c is delivered.
void ScriptedKeys::flush() {
    // The keys a check for a pending key would get now are the ones in the
    // buffer; a snap before one of them is taken as it goes.
    for (size_t k = nextKeyIndex(); k < items_.size() && items_[k].busy; k = nextKeyIndex()) {
        takeSnapsBefore(k);
        ++next_;
    }
}

bool ScriptedKeys::takeBusyKey() { return !poll().empty(); }

bool ScriptedKeys::usedUp() const { return nextKeyIndex() >= items_.size(); }

namespace {

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(std::vector<ScriptItem> script, std::function<void()> onSnap, std::unique_ptr<Backend> shownOn)
        : keys_(std::move(script), std::move(onSnap)), shown_(std::move(shownOn)) {}

    void present(const Display& display) override {
        if (shown_) shown_->present(display);
    }

    std::string readKey(bool wait) override {
        if (wait) {
            idlePolls_ = 0;
            return keys_.wait();
        }
        std::string k = keys_.poll();
        if (!k.empty()) {
            idlePolls_ = 0;
            return k;
        }
        // The first 999999 empty checks in a row return "", the next one throws. A wait, a
        // delivered key or a pause restarts the count; flushKeys() does not.
        if (++idlePolls_ >= kMaxIdlePolls)
            throw FatalError("the program checked for a key " + std::to_string(kMaxIdlePolls) +
                             " times in a row without waiting for one; a scripted run cannot go on "
                             "(a key meant for that moment needs the ~ prefix)");
        return "";
    }

    void flushKeys() override { keys_.flush(); }

    void tone(double frequencyHz, double seconds) override {
        if (shown_) shown_->tone(frequencyHz, seconds);
    }
    void beep() override {
        if (shown_) shown_->beep();
    }
    void pause(double) override {
        // Virtual clock: no time passes; only a key pressed while busy ends
        // the pause, and it is consumed.
        idlePolls_ = 0;
        keys_.takeBusyKey();
    }

    void suspend() override {
        if (shown_) shown_->suspend();
    }
    void resume() override {
        if (shown_) shown_->resume();
    }
    void setTitle(const std::string& title) override {
        if (shown_) shown_->setTitle(title);
    }
    void finish(const Display& display) override {
        if (shown_) shown_->finish(display);
    }
    bool scripted() const override { return true; }

private:
    ScriptedKeys keys_;
    std::unique_ptr<Backend> shown_;
    uint64_t idlePolls_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(std::vector<ScriptItem> script, std::function<void()> onSnap,
                                             std::unique_ptr<Backend> shownOn) {
    return std::make_unique<HeadlessBackend>(std::move(script), std::move(onSnap), std::move(shownOn));
}

}  // namespace koru
