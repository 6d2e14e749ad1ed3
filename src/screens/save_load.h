#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/graphics/surface.h"
#include "core/text/font_rasteriser.h"
#include "platform/platform.h"

namespace tavrin {

struct TForm1;
struct CommandCall;
enum class CommandResult;

// Which list the save and load screen shows.
enum class SaveLoadKind : int { Load = 0, Save = 1, Organise = 2, Browse = 3 };

inline constexpr int kListRows = 20;
inline constexpr int kGridSlots = 80;

// Items of the organise screen besides its slots.
enum SaveLoadItem : int {
    kItemNone = 0,
    kItemExit = 110,
    kItemMove = 111,
    kItemCopy = 112,
};

// The screen's state while it is open.
struct SaveLoadState {
    SaveLoadKind kind = SaveLoadKind::Load;
    int page = 0;  // the list shows slots page × 20 + 1 .. page × 20 + 20
    // Per list row (modes 0 and 1) or per grid slot (modes 2 and 3, index slot − 1).
    std::array<std::string, kGridSlots> listText;
    std::array<bool, kGridSlots> exists{};
    int hovered = 0;  // list row 1..20, grid slot 1..80, or an item
    bool copyMode = false;
    bool dragging = false;
    Point grab{0, 0};
    Point iconAt{0, 0};  // where the floating icon was last drawn
    Surface load, save, edit, parts;
    bool picturesLoaded = false;
    Surface backup;  // the game picture the screen covers
    Surface thumbnail;
    std::unique_ptr<FontRasteriser> font;
};

// Hit tests in game-screen coordinates.
// The list row (1..20) under a point, 0 for none.
int ListRowAt(int x, int y);
// The top-left corner of grid slot n (1..80).
Point GridCellOrigin(int slot);
// The grid slot (1..80) whose 48 × 40 cell holds the point, 0 for none.
int GridSlotAt(int x, int y);
// The organise button under a point: kItemExit, kItemMove, kItemCopy or kItemNone.
int OrganiseButtonAt(int x, int y);
// The waste area, where a dropped slot is deleted.
bool InWasteArea(int x, int y);
// The page tabs of the list screens: the page (0..3) whose tab holds the point, or -1.
int PageTabAt(int x, int y);

// The save, load and organise screens over the game picture.
void OpenSaveLoadScreen(TForm1& e, SaveLoadKind kind);
void CloseSaveLoadScreen(TForm1& e);
// One idle round while the screen owns the display.
void SaveLoadFrame(TForm1& e);
void SaveLoadHover(TForm1& e, int x, int y);
void SaveLoadClick(TForm1& e, int x, int y, bool right);
void SaveLoadMouseUp(TForm1& e, int x, int y);
// Up and Down move over the list rows; the answer is where the pointer goes (the shell moves it),
// nothing on a screen without a list.
std::optional<Point> SaveLoadKeyMove(TForm1& e, bool up);
// The confirmation of an overwrite answered yes.
void SaveIntoHoveredSlot(TForm1& e);

// "load", "save" and "naviload".
CommandResult CommandLoad(TForm1& e, const CommandCall& call);
CommandResult CommandSave(TForm1& e, const CommandCall& call);
CommandResult CommandNaviload(TForm1& e, const CommandCall& call);

}  // namespace tavrin
