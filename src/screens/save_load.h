#pragma once

namespace tavrin {

struct TForm1;

// Which list the save and load screen shows.
enum class SaveLoadKind : int { Load = 0, Save = 1, Organise = 2, Browse = 3 };

// The save, load and organise screens. A game without the screens' pictures gets no screen:
// the tool bar buttons and the commands that open them leave play as it is.
void OpenSaveLoadScreen(TForm1& e, SaveLoadKind kind);
// One idle round while the screen owns the display.
void SaveLoadFrame(TForm1& e);
void SaveLoadHover(TForm1& e, int x, int y);
void SaveLoadClick(TForm1& e, int x, int y, bool right);
void SaveLoadMouseUp(TForm1& e, int x, int y);
// The confirmation of an overwrite answered yes.
void SaveIntoHoveredSlot(TForm1& e);

}  // namespace tavrin
