// The choices of the video card and data drive menus as plain data: the
// item texts, the values a video card item stores, and which item a stored
// setting preselects.
#pragma once

#include <string>
#include <vector>

#include "common/screen_kit.h"
#include "common/settings.h"
#include "platform/text_case.h"

namespace koru {

struct VideoCard {
    std::string item;  // menu text, " CGA Color"
    int graphicsMode;  // its mode in platform/video_mode's table
};

// The four video cards, in menu order (items 1 ... 4).
const std::vector<VideoCard>& videoCards();
// Items 1 ... 5 of the video card menu (the cards and " Exit to DOS").
std::vector<std::string> videoCardItems();
// The video card menu as data, in the frame growMenuFrame (17, 10, 0) ends on.
Menu videoCardMenu();
// The item a stored graphicsMode preselects: 2 -> 1, 3 -> 2, 10 -> 3,
// 11 -> 4, anything else -> 1.
int videoCardPreselection(float graphicsMode);
// Stores the mode and its card scale factors of card `item` (1 ... 4).
void applyVideoCard(int item, DisplaySettings& settings);

// The items after the six drives; the last item is Exit.
inline constexpr int kOtherPathItem = 7;
inline constexpr int kNewPathItem = 8;

// Items 1 ... 9 of the data drive menu for the current dataPath, and the
// item it preselects: the drive item equal to it; otherwise item 7 with the
// path appended to its text. An empty path (no CARD____.DAT) preselects
// item 1 and appends nothing.
struct DriveMenu {
    std::vector<std::string> items;
    int preselection = 1;
};
DriveMenu driveMenu(const std::string& dataPath);
// The data drive menu of these items, in the frame growMenuFrame (20, 7, 2)
// ends on.
Menu dataDriveMenu(const std::vector<std::string>& items);

}  // namespace koru
