#pragma once

// Sprite objects: small masked pictures in 32 slots, drawn straight onto the screen over the
// frame, stamped into it, erased again, or composed in a back buffer and shown together.

#include <array>
#include <string_view>

#include "core/graphics/surface.h"
#include "core/script/command_call.h"

namespace tavrin {

struct TForm1;

inline constexpr int kObjectSlotCount = 32;

struct ObjectSlot {
    Surface sheet;  // the image in its top half, the mask in its bottom half
    Surface work;   // the sheet's width by half its height: the sprite over what lies under it
    bool loaded = false;
};

// Neither the slots nor the back buffer are saved with a game; a script redraws its sprites.
struct Sprites {
    std::array<ObjectSlot, kObjectSlotCount> slots;
    Surface ObjectBackBuffer;  // 800x600 between "b_make" and "b_end"
    bool backBufferExists = false;
};

// The sub-commands of "obj_", in the order they are matched.
enum class ObjectCommandKind { Load, Del, Set, Era, BMake, BEnd, BReset, BSet, BShow, Fix, None };

// Which sub-command a text starts with (case ignored, first match wins) and where its
// argument starts.
struct ObjectCommandText {
    ObjectCommandKind kind = ObjectCommandKind::None;
    std::string_view argument;
};
ObjectCommandText MatchObjectCommand(std::string_view text);

// "obj_": text is everything after the keyword.
void ObjectCommand(TForm1& e, std::string_view text);
CommandResult CommandObj(TForm1& e, const CommandCall& call);

}  // namespace tavrin
