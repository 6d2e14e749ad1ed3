/*
 * Composes the 24×110 quick-button strip from columns of the button sheet and finds which button a
 * screen point falls on. The sheet holds, side by side, coverage masks, normal, hovered and
 * pressed faces, and two gauge colours. ComposeQuickButtonStrip picks from these by state or auto
 * level, then blends the result over the background through a coverage mask. QuickButtonTable
 * gives each button's rectangle within the strip, and both hit-testing and composing use it.
 */
#include "text/quick_buttons.h"

#include <algorithm>

#include "core/graphics/pixel_ops.h"
#include "core/text/window_pictures.h"

namespace tavrin {
namespace {

// Columns of "sys_qbtn".
constexpr int kHoverCoverageX = 0;
constexpr int kGaugeCoverageX = 24;
constexpr int kNormalFacesX = 40;
constexpr int kGaugeUpperColourX = 64;
// The hovered and pressed offsets are added to a button's own left edge; they are not absolute
// columns.
constexpr int kHoveredFacesOffset = 80;
constexpr int kGaugeLowerColourX = 104;
constexpr int kPressedFacesOffset = 120;
constexpr int kIdleCoverageX = 160;
constexpr int kGaugeWidth = 16;

// A row of the sheet from column x, or black when the sheet is too small (a missing picture).
const uint8_t* SheetRow(const Surface& sheet, int x, int y, int width, uint8_t* blank) {
    // The whole span must fit, so a narrow or missing sheet gives the zeroed row, which composes
    // black instead of reading past the row.
    if (y < sheet.Height() && x >= 0 && x + width <= sheet.Width()) return sheet.Row(y) + 3 * x;
    return blank;
}

}  // namespace

// Only skip, auto and backlog have rectangles. The entries with -99 are never hit or drawn.
const std::array<QuickButtonRect, kQuickButtonCount> QuickButtonTable{{
    {0, 76, 24, 104},  // 1 skip
    {0, 35, 24, 70},   // 2 auto
    {-99, 0, 0, 0},    // 3 hide the window
    {-99, 0, 0, 0},    // 4 quick save
    {-99, 0, 0, 0},    // 5 quick load
    {0, 0, 24, 47},    // 6 backlog
    {-99, 0, 0, 0},    // 7 none
}};

int QuickButtonAt(int x, int y) {
    // 64-bit offsets keep the subtraction from overflowing for extreme coordinates.
    const int64_t rx = int64_t{x} - kQuickStripX;
    const int64_t ry = int64_t{y} - kQuickStripY;
    for (int i = 0; i < kQuickButtonCount; ++i) {
        const QuickButtonRect& r = QuickButtonTable[static_cast<size_t>(i)];
        // Table order settles overlaps. Rows 35..46 lie in both the auto and backlog rectangles,
        // and auto (type 2) wins.
        if (r.Present() && rx >= r.left && rx < r.right && ry >= r.top && ry < r.bottom) {
            return i + 1;
        }
    }
    return 0;
}

void ComposeQuickButtonStrip(const Surface& sheet, const Surface& background,
                             const std::array<int, kQuickButtonCount>& states, int autoLevel,
                             Surface& strip) {
    // This zeroed row stands in for any sheet row out of range.
    uint8_t blank[3 * kQuickStripWidth] = {};
    strip.Resize(kQuickStripWidth, kQuickStripHeight);
    auto backgroundRow = [&](int r) { return SheetRow(background, 0, r, kQuickStripWidth, blank); };
    // An auto level in 1..10 replaces the buttons with a gauge, and the states are ignored. Rows
    // up to 11*(level-1) take the upper colour: level 3 gives upper rows 0..22 and lower rows
    // 23..109.
    if (autoLevel >= 1 && autoLevel <= 10) {
        const int upperRows = kGaugeStepRows * (autoLevel - 1);
        for (int r = 0; r < kQuickStripHeight; ++r) {
            uint8_t* out = strip.Row(r);
            std::copy_n(backgroundRow(r), 3 * kQuickStripWidth, out);
            const int colourX = r <= upperRows ? kGaugeUpperColourX : kGaugeLowerColourX;
            // Only the 16 leftmost pixels are blended with the gauge coverage; the rest of the row
            // stays background.
            MaskBlend(out, SheetRow(sheet, colourX, r, kGaugeWidth, blank), kGaugeWidth,
                      SheetRow(sheet, kGaugeCoverageX, r, kGaugeWidth, blank), out);
        }
        return;
    }
    // Every row starts from the normal faces.
    for (int r = 0; r < kQuickStripHeight; ++r) {
        std::copy_n(SheetRow(sheet, kNormalFacesX, r, kQuickStripWidth, blank),
                    3 * kQuickStripWidth, strip.Row(r));
    }
    bool anyState = false;
    for (int i = 0; i < kQuickButtonCount; ++i) {
        const QuickButtonRect& b = QuickButtonTable[static_cast<size_t>(i)];
        const int state = states[static_cast<size_t>(i)];
        if (!b.Present()) continue;
        // Any non-zero state counts here, even values other than 1 and 2, which change no face.
        anyState = anyState || state != 0;
        if (state != 1 && state != 2) continue;
        const int offset = state == 1 ? kPressedFacesOffset : kHoveredFacesOffset;
        const int width = b.right - b.left;
        for (int y = b.top; y < b.bottom; ++y) {
            std::copy_n(SheetRow(sheet, b.left + offset, y, width, blank), 3 * width,
                        strip.Row(y) + 3 * b.left);
        }
    }
    // If any button is not normal, the hover coverage mask is used; if all are normal, the idle
    // mask is used.
    const int coverageX = anyState ? kHoverCoverageX : kIdleCoverageX;
    for (int r = 0; r < kQuickStripHeight; ++r) {
        uint8_t faces[3 * kQuickStripWidth];
        // The faces are saved before the row is overwritten with the background, then blended back
        // over it.
        std::copy_n(strip.Row(r), sizeof(faces), faces);
        std::copy_n(backgroundRow(r), sizeof(faces), strip.Row(r));
        MaskBlend(strip.Row(r), faces, kQuickStripWidth,
                  SheetRow(sheet, coverageX, r, kQuickStripWidth, blank), strip.Row(r));
    }
}

}  // namespace tavrin
