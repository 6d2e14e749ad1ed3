#pragma once

#include <array>
#include <cstdint>

#include "core/graphics/surface.h"

namespace tavrin {

inline constexpr int kQuickStripX = 760;
inline constexpr int kQuickStripY = 468;
inline constexpr int kQuickStripWindowY = 48;  // the strip's row inside WindowSurface
inline constexpr int kQuickStripWidth = 24;
inline constexpr int kQuickStripHeight = 110;
inline constexpr int kQuickButtonCount = 7;
inline constexpr int kGaugeStepRows = 11;
inline constexpr int kDateAreaType = 8;

// A button's rectangle relative to the strip, right and bottom exclusive; left -99: absent.
struct QuickButtonRect {
    int left, top, right, bottom;
    bool Present() const { return left != -99; }
};
extern const std::array<QuickButtonRect, kQuickButtonCount> QuickButtonTable;

struct QuickButtons {
    Surface sheet;  // "sys_qbtn"
    Surface QuickButtonBackground{kQuickStripWidth, kQuickStripHeight};
    Surface strip{kQuickStripWidth, kQuickStripHeight};
    int HoveredButton = 0;
};

// The button type (1..7) whose rectangle holds the screen point, in table order; 0 for none.
int QuickButtonAt(int x, int y);

// The strip for the button states (S060..S066: 0 normal, 1 pressed, 2 hovered) or, with auto
// mode on (level 1..10), the gauge of the auto-mode level.
void ComposeQuickButtonStrip(const Surface& sheet, const Surface& background,
                             const std::array<int, kQuickButtonCount>& states, int autoLevel,
                             Surface& strip);

}  // namespace tavrin
