#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "core/extras/scene_list.h"
#include "extras/viewer.h"
#include "core/graphics/surface.h"
#include "core/text/font_rasteriser.h"

namespace tavrin {

struct TForm1;
struct CommandCall;
enum class CommandResult;

// The recollection screen (ScreenMode 8): the scenes seen by section on the left, the ten play
// lists on the right, and the list being played.
struct RecollectionState {
    SceneList scenes;  // "sys_flashbak", read at start-up
    int tab = 0;
    std::array<int, kRecollectionTabs> page{};
    int slot = 0;
    int selectedCell = 0;   // cell + 1; 0 none
    int selectedEntry = 0;  // from 1; 0 none
    int hovered = 0;
    SceneCells cells;
    ScriptReturn RecollectionReturn;
    Surface kaiso, buttons, tabs, listCopy, panelCopy, panel;
    PlayList playList{};
    int playPosition = 0;
    bool playing = false;  // a scene started here is running
    std::unique_ptr<FontRasteriser> font;
};

// Start-up: the scene list and the play lists that kaiso.dat kept.
void LoadSceneList(TForm1& e);

// Sets the scene-seen bits of a script that belongs to the recollection list.
void MarkSceneSeen(TForm1& e, std::string_view upperName);

void EnterRecollection(TForm1& e);
void RecollectionHover(TForm1& e, int x, int y);
void RecollectionClick(TForm1& e, int x, int y, bool right);
// The end of one scene of a play list: the next one starts, or the screen comes back.
void NextRecollectionScene(TForm1& e);

// A scene started from the screen is running; ending it comes back to the screen.
bool RecollectionPlaying(const TForm1& e);
void ReturnToRecollection(TForm1& e);

// The naming dialog's result: the first 36 bytes, never cutting a double-byte character.
std::string SlotNameFromDialog(std::string_view text);

CommandResult CommandKaisou(TForm1& e, const CommandCall& call);

}  // namespace tavrin
