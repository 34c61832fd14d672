/*
 * Translates between menu item numbers and stored settings, without touching the screen. The table
 * in videoCards feeds the item texts, the preselection and the stored mode, so its order decides
 * all three. Items count from 1 and vectors from 0, hence the shifts by one.
 */
#include "launcher/selections.h"

#include "platform/video_mode.h"

namespace koru {

const std::vector<VideoCard>& videoCards() {
    // The scale factors each card stores are its mode's (platform/video_mode).
    static const std::vector<VideoCard> cards = {
        {" CGA Color", 2},
        {" Hercules", 3},
        {" EGA and VGA Medium", 10},
        {" VGA and MCGA", 11},
    };
    return cards;
}

std::vector<std::string> videoCardItems() {
    std::vector<std::string> items;
    for (const VideoCard& c : videoCards()) items.push_back(c.item);
    items.push_back(" Exit to DOS");
    return items;
}

Menu videoCardMenu() { return Menu{videoCardItems(), 7, 24, 34, MenuFamily::Koru}; }

Menu dataDriveMenu(const std::vector<std::string>& items) { return Menu{items, 6, 21, 40, MenuFamily::Koru}; }

int videoCardPreselection(float graphicsMode) {
    const std::vector<VideoCard>& cards = videoCards();
    // Mode 10 is found at index 2 and gives item 3. Comparing with a float is exact here, as small
    // whole numbers have exact float values.
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i].graphicsMode == graphicsMode) return static_cast<int>(i) + 1;
    return 1;
}

void applyVideoCard(int item, DisplaySettings& settings) {
    const std::vector<VideoCard>& cards = videoCards();
    // Exit, item 5, lies past the four cards and leaves the settings unchanged.
    if (item < 1 || item > static_cast<int>(cards.size())) return;
    const VideoCard& c = cards[static_cast<size_t>(item - 1)];
    const VideoMode& mode = videoMode(c.graphicsMode);
    settings.graphicsMode = static_cast<float>(c.graphicsMode);
    settings.xScale = mode.cardXScale;
    settings.yScale = mode.cardYScale;
}

DriveMenu driveMenu(const std::string& dataPath) {
    DriveMenu menu;
    menu.items = {"A:", "B:", "C:", "D:", "E:", "F:", "Other Drive or Path: ",
                  "New Data Drive or Path", "Exit"};
    if (dataPath.empty()) return menu;
    for (int i = 1; i < kOtherPathItem; ++i) {
        // Only an exact match selects a drive: "C:" gives item 3, while a longer path starting
        // with "C:" goes to item 7.
        if (menu.items[static_cast<size_t>(i - 1)] == dataPath) {
            menu.preselection = i;
            return menu;
        }
    }
    menu.preselection = kOtherPathItem;
    menu.items[kOtherPathItem - 1] += dataPath;
    return menu;
}

}  // namespace koru
