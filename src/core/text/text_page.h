#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

inline constexpr int kPageRows = 20;
inline constexpr int kPageColumns = 100;
inline constexpr int kTextOriginX = 20;
inline constexpr int kCellWidth = 14;
inline constexpr int kWrapColumn = 48;
inline constexpr int kLastForbiddenColumn = 49;
inline constexpr int kIndentColumns = 2;
inline constexpr int kLargeTextAdvance = 3;

// Where the rows of a text layer lie on the screen.
struct PageLayout {
    int top;
    int pitch;
    int rows;  // rows RedrawPage draws
};
inline constexpr PageLayout kWindowLayout{438, 40, 4};
inline constexpr PageLayout kFullScreenLayout{32, 38, 16};

inline constexpr const PageLayout& LayoutFor(bool fullScreen) {
    return fullScreen ? kFullScreenLayout : kWindowLayout;
}

// The characters typed on the current page, as placed, with the colour each was drawn in.
struct TextPage {
    std::array<std::array<uint8_t, kPageColumns>, kPageRows> chars{};
    std::array<std::array<uint8_t, kPageColumns>, kPageRows> colours{};
    int column = 0;
    int row = 0;
    bool largeText = false;
    int colourIndex = 0;
    int charactersOnPage = 0;
    bool pageBlank = true;
};

// Characters that may not begin a row: they stay at the end of a full row instead.
bool IsLineStartForbidden(uint32_t code);

// The byte count of the character at the start of text the way typing counts it: two bytes when
// the first is below 0x20 or from 0x7F up (so half-width katakana pair up too), else one; never
// more than the text holds.
size_t TypedCharBytes(std::string_view text);

// PutChar's cursor rules before a character is stored. Returns true when the row wrapped (the
// backlog then starts a new line).
struct PlaceRules {
    bool windowLayer = true;  // the message window, not the full-screen layer
    bool speakerLine = false;
};
bool PlaceCursor(TextPage& page, const PlaceRules& rules, uint32_t code);

// Word wrap for Latin text, used when a translation is in use. Asked before each character of a
// line, with the byte typed before it on the line (0 at its start) and the line from the
// character on. A word (a run of half-width characters other than the blank) that would cross
// the row's end goes to the next row whole, unless it begins the row (a word longer than a row
// still breaks); a blank that would begin a row is dropped.
enum class LatinWrap {
    Place,   // place the character as usual
    NewRow,  // move the cursor to the next row first (PlaceCursor then wraps)
    Drop,    // a blank at the start of a row: not placed
};
LatinWrap LatinWrapBefore(const TextPage& page, bool windowLayer, char previous,
                          std::string_view rest);
// Moves the cursor to the row's end so that PlaceCursor wraps before the next character.
void ForceRowEnd(TextPage& page);

// Stores the character at the cursor with the current colour. A cursor outside the grid stores
// nothing (the character is still drawn where the cursor says).
void StoreChar(TextPage& page, std::string_view bytes);

// Moves the cursor past a placed character of the given byte count.
void AdvanceCursor(TextPage& page, int bytes, bool windowLayer);

void ClearTextPage(TextPage& page);

// Rows as the state dump shows them: each of the 100 cells as text, an empty cell as one space,
// trailing spaces removed, converted to UTF-8.
std::vector<std::string> PageRowsForDump(const TextPage& page);

// The characters RedrawPage draws: row, column, code bytes and colour, for the rows of a layout.
struct PlacedChar {
    int row;
    int column;
    std::string bytes;
    int colour;
};
std::vector<PlacedChar> PageCharacters(const TextPage& page, int rows);

}  // namespace tavrin
