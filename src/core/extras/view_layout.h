#pragma once

// The viewer's layout script "view": labelled pages, each a header block of buttons, slot
// positions and pictures, then one block per set of slots. Read here into plain data; the
// viewer screen (extras/viewer) draws and runs what it describes.

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/script/script_text.h"

namespace tavrin {

inline constexpr int kViewSlots = 30;       // slots 1..30 of a set
inline constexpr int kViewSetButtons = 10;  // "P0".."P9"
inline constexpr int kViewPageButtons = 5;  // "M0".."M4" of the page "VIEW_0"
inline constexpr int kViewMaxSets = 100;    // sets a page may declare; more are not read
inline constexpr int kViewSetBlockLines = 31;
inline constexpr int kViewCgsPerSlot = 50;
inline constexpr int kViewCgBits = 2000;  // the CG-seen bits the variables keep
inline constexpr int kViewFlagBits = 1024;

enum ViewPageType : int {
    kViewGallery = 0,
    kViewReplay = 1,
    kViewMusicRoom = 2,
    kViewMusicPlayer = 3,
};

// Slot states: absent, locked (the plate), shown as on the base picture, shown with its
// thumbnail from the sheet.
enum ViewSlotState : int {
    kSlotAbsent = 0,
    kSlotLocked = 1,
    kSlotPlain = 2,
    kSlotThumbnail = 3,
};

// Left and top inside, right and bottom outside; all zero is no rectangle.
struct ViewRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ViewRect&) const = default;
};

struct ViewCg {
    std::string name;  // upper-cased
    int seenBit = 0;   // its place among every CG name of the page, in file order
    bool operator==(const ViewCg&) const = default;
};

struct ViewSlot {
    ViewSlotState state = kSlotAbsent;
    std::string text;         // the value as written (upper-cased); a replay slot: its script
    std::vector<ViewCg> cgs;  // gallery slots
    int flag = 0;             // replay slots: the E flag that unlocks them
};

struct ViewSet {
    std::array<std::string, 3> gra;              // base, hover, sheet
    std::array<ViewSlot, kViewSlots + 1> slots;  // index 1..30
};

struct ViewPage {
    int type = kViewGallery;
    std::array<std::string, 3> gra;
    std::string plate;
    int thumbWidth = 0;
    int thumbHeight = 0;
    ViewRect next, prev, exit;
    std::array<ViewRect, kViewSetButtons> setButtons{};
    std::array<std::array<int, 2>, kViewSlots + 1> slotPos{};  // x, y of slots 1..30
    std::vector<ViewSet> sets;  // the declared count, at most kViewMaxSets
    int listedCgs = 0;
    int seenCgs = 0;

    ViewRect SlotRect(int n) const {
        const auto& p = slotPos[static_cast<size_t>(n)];
        return {p[0], p[1], p[0] + thumbWidth, p[1] + thumbHeight};
    }
};

// The page buttons "M0".."M4" of the header of ":VIEW_0"; none when the page is missing.
std::array<ViewRect, kViewPageButtons> ReadViewPageButtons(ScriptBytes script);

// The page labelled ":" + name (case ignored), its sets and their slots with the states that
// need no flags (music pages); nothing when the label is missing.
std::optional<ViewPage> ReadViewPage(ScriptBytes script, std::string_view name);

// Gallery and replay slots' states from the CG-seen bits and the E flags; also counts the
// gallery's listed and seen CGs.
void ApplyViewFlags(ViewPage& page, const std::bitset<kViewCgBits>& cgSeen,
                    const std::bitset<kViewFlagBits>& flags);

// Every CG name of the page "VIEW_1", in file order: the gallery's CG list.
std::vector<std::string> ReadCgList(ScriptBytes script);

// The hit-test items of a page.
enum ViewItem : int {
    kViewItemNone = 0,
    // 1..30: slots
    kViewItemNext = 31,
    kViewItemPrev = 32,
    kViewItemExit = 33,
    kViewItemSetButton = 40,   // + d
    kViewItemPageButton = 50,  // + d
    kViewItemCount = 55,
};

// The item under (x, y) on set `set`: a slot whose state is above locked first, then set
// buttons, page buttons, exit, previous, next.
int ViewItemAt(const ViewPage& page, int set, const std::array<ViewRect, kViewPageButtons>& pages,
               int x, int y);

}  // namespace tavrin
