#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/graphics/pixel_ops.h"
#include "core/graphics/surface.h"
#include "core/script/command_call.h"

namespace tavrin {

struct TForm1;

inline constexpr int kPictureNameSize = 30;  // slots hold 29 bytes and a NUL
inline constexpr int kPictureNameMax = 64;   // the longest name the picture commands read

// Which entry of PictureNameSlots holds which layer's name.
enum PictureSlot : int { kSlotBackground = 0, kSlotLeft = 1, kSlotRight = 2, kSlotCentre = 3 };

// Flags of S023 (CharacterLayerBits).
inline constexpr int kLayerLeft = 1;
inline constexpr int kLayerRight = 2;
inline constexpr int kLayerCentre = 4;
inline constexpr int kLayerFull = 8;

// The screen's surface stack and the picture layers' state.
struct Surfaces {
    Surface BgSurface{800, 600};
    Surface CharLeft, CharLeftMask;
    Surface CharRight, CharRightMask;
    Surface CharCenter, CharCenterMask;
    Surface SceneSurface{800, 600};
    Surface FrameSurface{800, 600};
    Surface PrevFrameSurface{800, 600};
    Surface WorkSurface{800, 600};
    Surface PartsSheet;
    // Background (or solid-colour code), left-or-full-screen, right, centre; Shift-JIS.
    std::array<std::string, 4> PictureNameSlots;
    BlendWeight blendWeight;
};

// "0"-"9", "a"-"f" give the digit times 16, "g" gives 255, anything else 0.
int ColourDigit(char c);

// What "gra" and "grb" read from their argument.
struct GraArguments {
    std::string name;     // up to 64 bytes as written
    int transition = -1;  // -1 when no number was given
    char position = 0;    // 'L', 'R', 'C' or 0
};
GraArguments ParseGraArguments(std::string_view argument);

// Cuts a name to what a name slot holds.
std::string SlotName(std::string_view name);

// The picture archives' lookup for the engine: see LoadPictureFrom.
bool LoadPicture(TForm1& e, std::string_view name, Surface& target);

// Rebuilds the scene and shows it with the given transition.
void UpdateScreen(TForm1& e, int transition);
void ComposeScene(TForm1& e);
// The background at the top-left of the 800×600 scene: a picture of another size is clipped or
// framed in black, and the scene keeps its size.
void PlaceBackground(const Surface& background, Surface& scene);
void SceneFilter(TForm1& e);
void ComposeFrame(TForm1& e);
// The paint handler of the game screen.
void PaintScreen(TForm1& e);
// Reloads the layers from PictureNameSlots (after loading a game, leaving fast skip, ...).
void RestorePictures(TForm1& e);

// "gra" and "clrb" with the text after the keyword: the text's "[gra]" and "[clrb]" tags run
// them too.
void GraCommand(TForm1& e, std::string_view argument);
void ClrbCommand(TForm1& e, std::string_view argument);

// The command table's entries of the picture commands (the text after the keyword is
// call.argument).
CommandResult CommandGra(TForm1& e, const CommandCall& call);
CommandResult CommandGrb(TForm1& e, const CommandCall& call);
CommandResult CommandClrb(TForm1& e, const CommandCall& call);
CommandResult CommandPtset(TForm1& e, const CommandCall& call);
CommandResult CommandPartsload(TForm1& e, const CommandCall& call);
CommandResult CommandFix(TForm1& e, const CommandCall& call);
CommandResult CommandUpdate(TForm1& e, const CommandCall& call);
CommandResult CommandDirect(TForm1& e, const CommandCall& call);
CommandResult CommandScroll(TForm1& e, const CommandCall& call);

// The view start and travel of "scroll" for a picture of this size; travel is never negative.
struct ScrollPlan {
    int startX = 0;
    int startY = 0;
    int dx = 0;  // -1, 0 or 1 per pixel of travel
    int dy = 0;
    int distance = 0;
};
ScrollPlan PlanScroll(int direction, int width, int height);

}  // namespace tavrin
