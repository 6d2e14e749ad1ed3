/*
 * Keeps a message page's character grid and the cursor rules for typing into it, all working on
 * one TextPage's column, row, largeText and colour state. PlaceCursor wraps and indents before a
 * character and reports a wrap. LatinWrapBefore decides whether a half-width word must move to a
 * new row. StoreChar writes a character's bytes at the cursor without moving it. AdvanceCursor and
 * ForceRowEnd are the other functions that move the cursor. PageRowsForDump and PageCharacters
 * read the grid back, as UTF-8 rows or as positioned, coloured characters.
 */
#include "core/text/text_page.h"

#include <algorithm>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

constexpr uint32_t kOpeningBracket = 0x8175;  // 「

// A half-width character that belongs to a word: printable ASCII but the blank.
bool IsWordByte(char c) {
    // Bytes of double-byte characters (0x80 and above) never count, whether char is signed or not.
    return c > ' ' && c < 0x7F;
}

}  // namespace

bool IsLineStartForbidden(uint32_t code) {
    switch (code) {
        case 0x8141:  // 、
        case 0x8142:  // 。
        case 0x8143:  // ，
        case 0x8144:  // ．
        case 0x8148:  // ？
        case 0x8149:  // ！
        case 0x8166:  // ’
        case 0x816A:  // ）
        case 0x8172:  // 〉
        case 0x8174:  // 》
        case 0x8176:  // 」
        case 0x8178:  // 』
        case 0x817A:  // 】
            return true;
        default:
            return false;
    }
}

// A first byte below 0x20 or from 0x7F up opens a pair when a second byte follows. "\x82\xA0x"
// gives 2, "A" gives 1, and a lone high byte at the end gives 1.
size_t TypedCharBytes(std::string_view text) {
    if (text.empty()) return 0;
    const auto c = static_cast<uint8_t>(text[0]);
    const bool pair = c < 0x20 || c >= 0x7F;
    return pair && text.size() >= 2 ? 2 : 1;
}

bool PlaceCursor(TextPage& page, const PlaceRules& rules, uint32_t code) {
    // In the window layer, a page's first character moves to row 1 unless the rules say row 0
    // holds a speaker line.
    if (rules.windowLayer && page.column == 0 && page.row == 0 && !rules.speakerLine) page.row = 1;
    bool wrapped = false;
    // A line-start-forbidden character at or before kLastForbiddenColumn stays on the current row
    // past the wrap column instead of starting the next row.
    if (page.column >= kWrapColumn &&
        !(IsLineStartForbidden(code) && page.column <= kLastForbiddenColumn)) {
        page.column = 0;
        page.row += 1;
        wrapped = true;
    }
    // This also indents a row the caller left at column 0, not only a wrapped one; an opening
    // bracket keeps column 0.
    if (rules.windowLayer && page.column == 0 && page.row != 0 && code != kOpeningBracket) {
        page.column = kIndentColumns;
    }
    return wrapped;
}

LatinWrap LatinWrapBefore(const TextPage& page, bool windowLayer, char previous,
                          std::string_view rest) {
    if (rest.empty()) return LatinWrap::Place;
    // Each byte of the word costs this many columns.
    const int advance = (page.largeText && windowLayer) ? kLargeTextAdvance : 1;
    const int rowStart = windowLayer && page.row != 0 ? kIndentColumns : 0;
    // A blank at or past the wrap column is dropped rather than starting the next row.
    if (rest[0] == ' ') {
        return page.column >= kWrapColumn ? LatinWrap::Drop : LatinWrap::Place;
    }
    // Only the first byte of a word is checked; later bytes follow their word.
    if (!IsWordByte(rest[0]) || IsWordByte(previous)) return LatinWrap::Place;
    // A word at a row's start is placed even when too long, so no empty row is left. Past the wrap
    // column, PlaceCursor does the wrapping.
    if (page.column <= rowStart || page.column >= kWrapColumn) return LatinWrap::Place;
    size_t length = 0;
    while (length < rest.size() && IsWordByte(rest[length])) ++length;
    // The 64-bit sum cannot overflow for any word length. A word ending exactly at kWrapColumn
    // still fits; one column more gives NewRow.
    const int64_t end = int64_t{page.column} + int64_t{advance} * static_cast<int64_t>(length);
    return end > kWrapColumn ? LatinWrap::NewRow : LatinWrap::Place;
}

void ForceRowEnd(TextPage& page) {
    // The next PlaceCursor call then wraps, unless the character is line-start-forbidden and may
    // hang.
    page.column = std::max(page.column, kWrapColumn);
}

void StoreChar(TextPage& page, std::string_view bytes) {
    // Rows grow with every line the script types; the page only keeps what fits its grid.
    if (page.row < 0 || page.row >= kPageRows || page.column < 0 ||
        page.column + 1 >= kPageColumns || bytes.empty()) {
        return;
    }
    auto& row = page.chars[static_cast<size_t>(page.row)];
    const auto col = static_cast<size_t>(page.column);
    row[col] = static_cast<uint8_t>(bytes[0]);
    row[col + 1] = bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) : 0;
    // Only the first cell of a character gets its colour.
    page.colours[static_cast<size_t>(page.row)][col] = static_cast<uint8_t>(page.colourIndex);
}

void AdvanceCursor(TextPage& page, int bytes, bool windowLayer) {
    page.charactersOnPage += 1;
    // In large window text every character moves the same distance, whatever its byte count.
    page.column += (page.largeText && windowLayer) ? kLargeTextAdvance : bytes;
}

void ClearTextPage(TextPage& page) {
    page = TextPage{};
}

std::vector<std::string> PageRowsForDump(const TextPage& page) {
    std::vector<std::string> rows;
    for (const auto& cells : page.chars) {
        std::string text;
        // Empty cells print as blanks and trailing blanks are trimmed. An all-blank row trims to
        // empty because npos + 1 wraps to 0.
        for (uint8_t b : cells) text.push_back(b == 0 ? ' ' : static_cast<char>(b));
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back(Cp932ToUtf8(text));
    }
    return rows;
}

std::vector<PlacedChar> PageCharacters(const TextPage& page, int rows) {
    std::vector<PlacedChar> out;
    const int rowCount = std::clamp(rows, 0, kPageRows);
    for (int r = 0; r < rowCount; ++r) {
        const auto& cells = page.chars[static_cast<size_t>(r)];
        for (int c = 0; c < kPageColumns;) {
            const uint8_t b = cells[static_cast<size_t>(c)];
            // A 0 cell is empty, or the spare second cell of a single-byte character.
            if (b == 0) {
                ++c;
                continue;
            }
            PlacedChar pc{r, c, std::string(1, static_cast<char>(b)),
                          page.colours[static_cast<size_t>(r)][static_cast<size_t>(c)]};
            // A high byte takes the next cell as its trail, and the pair keeps the first cell's
            // colour.
            if (b >= 0x80 && c + 1 < kPageColumns) {
                pc.bytes.push_back(static_cast<char>(cells[static_cast<size_t>(c + 1)]));
                c += 2;
            } else {
                c += 1;
            }
            out.push_back(std::move(pc));
        }
    }
    return out;
}

}  // namespace tavrin
