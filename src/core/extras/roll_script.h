#pragma once

// The ending roll's script: picture, text box, music and timeline commands on lines that start
// with '*' or '@', every other line being text. Read once into a list of items, in order.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/script/script_text.h"

namespace tavrin {

enum class RollOp { Text, Music, Gra, Win, Put, Era, Reset, Wait, Center, Hook, Other };

enum class RollAlign { Left = 0, Centre = 1, Right = 2 };

struct RollItem {
    RollOp op = RollOp::Other;
    std::string text;  // a text line (Shift-JIS), or the picture name of GRA (upper-cased)
    int32_t n = 0;     // MUSIC, PUT, ERA, WAIT, and GRA's fade (1 unless given)
    std::array<int32_t, 4> box{};       // WIN: x0, y0, x1, y1
    RollAlign align = RollAlign::Left;  // CENTER
    bool verticalCentre = false;        // CENTER
};

inline constexpr size_t kRollKeywordMax = 10;
inline constexpr size_t kRollPictureNameMax = 64;

// One line (without its NUL) as an item.
RollItem ReadRollLine(std::string_view line);
// Every line of a roll script, in order.
std::vector<RollItem> ReadRollScript(ScriptBytes script);

}  // namespace tavrin
