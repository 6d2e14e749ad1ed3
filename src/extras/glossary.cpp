/*
 * Turns the tips side script into a list of entries plus a number-to-position index, and keeps the
 * words typed on the current page as up to ten hot spots for pointer hit tests. GlossaryEntryFor
 * depends on ParseGlossary leaving every unused index slot at 0, so an undefined number falls back
 * to the first entry. The other helpers each do one job: they place a word's pop-up on screen, cut
 * a description into pop-up lines, format the date display, and read the speaker tags that drama
 * mode hides.
 */
#include "extras/glossary.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"
#include "core/script/arguments.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

// Eight tags are read from the script, which leaves room for the "【？？？】" tag that ParseSpeakerTags
// appends, making nine in all.
constexpr int kStoryTagCount = kSpeakerTagCount - 1;

// The script's lines in order, each without its NUL.
std::vector<std::string_view> Lines(ScriptBytes script) {
    std::vector<std::string_view> lines;
    for (size_t pos = 0; pos < script.size();) {
        const std::string_view line = LineAt(script, static_cast<int>(pos));
        lines.push_back(line);
        // The + 1 steps over the NUL that ends each line, so pos lands on the first byte of the
        // next line.
        pos += line.size() + 1;
    }
    return lines;
}

}  // namespace

void ParseGlossary(Glossary& g, ScriptBytes script) {
    g.entries.clear();
    // Zero is the fallback position: any number that no entry claims resolves to the first entry.
    g.index.fill(0);
    const std::vector<std::string_view> lines = Lines(script);
    // Reading also stops once 1000 entries are stored.
    for (size_t i = 0; i < lines.size() && g.entries.size() < kGlossaryIndexSize; ++i) {
        // The line is upper-cased so ":end" and ":End" also match; the title and description below
        // come from the raw lines.
        const std::string line = SjisUpper(lines[i]);
        if (line.empty() || line[0] != ':') continue;
        if (line == ":END") break;
        // Numbers past the index saturate to one it does not hold: the entry is kept, unnumbered.
        const DecimalRead read = ReadDecimalClampedAt(line, 1, -1, kGlossaryIndexSize);
        const int n = read.value;
        // Everything after the colon must be digits: ":12" reads 2 digits and 1 + 2 equals its
        // length 3, so it is accepted; ":12a" fails that test and ends the reading.
        if (!read.digits || 1 + read.length != line.size()) {
            std::fprintf(stderr, "tavrin: the glossary stops at a bad entry number\n");
            break;
        }
        GlossaryEntry entry;
        // A marker on the last or second-to-last line still gets an entry, with an empty title or
        // description.
        if (i + 1 < lines.size()) entry.title = std::string(lines[i + 1]);
        if (i + 2 < lines.size()) entry.description = std::string(lines[i + 2]);
        // The saturated values -1 and 1000 fall outside this range, so those entries get no index
        // slot. A duplicate number points its slot at the later entry.
        if (n >= 0 && n < kGlossaryIndexSize) {
            g.index[static_cast<size_t>(n)] = static_cast<int>(g.entries.size());
        }
        g.entries.push_back(std::move(entry));
        // Together with the loop's ++i, this skips the title and description lines.
        i += 2;
    }
}

const GlossaryEntry* GlossaryEntryFor(const Glossary& g, int n) {
    if (g.entries.empty()) return nullptr;
    int position = 0;
    if (n >= 0 && n < kGlossaryIndexSize) position = g.index[static_cast<size_t>(n)];
    // This guard keeps the result inside entries, whatever value the index slot holds.
    if (position < 0 || static_cast<size_t>(position) >= g.entries.size()) position = 0;
    return &g.entries[static_cast<size_t>(position)];
}

void ForgetHotSpots(Glossary& g) {
    g.hotSpotCount = 0;
    g.shownPopup = 0;
}

void RegisterHotSpot(Glossary& g, int x, int y, int width, int entry) {
    if (g.hotSpotCount >= kMaxHotSpots) return;
    // Hot spots past the tenth are dropped without notice; ForgetHotSpots resets the count for the
    // next page.
    g.hotSpots[static_cast<size_t>(g.hotSpotCount++)] = GlossaryHotSpot{x, y, width, entry};
}

int FindHotSpot(const Glossary& g, int x, int y) {
    for (int i = 0; i < g.hotSpotCount; ++i) {
        const GlossaryHotSpot& h = g.hotSpots[static_cast<size_t>(i)];
        // The sums are taken in 64 bits so that a large coordinate plus its extent cannot overflow
        // int.
        const int64_t right = int64_t{h.x} + h.width;
        const int64_t bottom = int64_t{h.y} + kHotSpotHeight;
        // Columns are half-open (x < right), but rows include bottom, so rows h.y through h.y + 28
        // match.
        if (h.x <= x && x < right && h.y <= y && y <= bottom) return i;
    }
    return -1;
}

std::vector<std::string> DescriptionPieces(std::string_view description) {
    std::vector<std::string> pieces;
    // The cuts fall at fixed 20-byte offsets: a 45-byte description gives pieces of 20, 20 and 5
    // bytes, and anything past 200 bytes is not shown.
    for (size_t pos = 0; pos < description.size() && pieces.size() < kPopupPieces;
         pos += kPopupPieceBytes) {
        pieces.emplace_back(description.substr(pos, kPopupPieceBytes));
    }
    return pieces;
}

std::string DateText(int v100) {
    char text[32];
    // For example, 1225 gives "12/25" and 301 gives "3/1"; the day is not zero-padded.
    std::snprintf(text, sizeof(text), "%d/%d", v100 / 100, v100 % 100);
    return text;
}

std::vector<std::string> ParseSpeakerTags(ScriptBytes script) {
    std::vector<std::string> tags;
    for (std::string_view line : Lines(script)) {
        if (line.empty()) continue;
        // Empty lines do not count toward the eight.
        if (static_cast<int>(tags.size()) == kStoryTagCount) break;
        tags.emplace_back(line);
    }
    tags.push_back(Sjis("【？？？】"));
    return tags;
}

bool IsHiddenSpeaker(const Glossary& g, int dramaMode, std::string_view speaker) {
    if (dramaMode == 0) return false;
    for (const std::string& tag : g.SpeakerTagList) {
        // The match is byte for byte, with no trimming or case folding.
        if (tag == speaker) return true;
    }
    return false;
}

PopupOrigin GlossaryPopupOrigin(int wordX, int wordY, int width, int height) {
    constexpr int kRight = 20;
    constexpr int kAbove = 180;
    constexpr int kWordHeight = 28;  // the hot spot's height
    constexpr int kBelowGap = 20;
    const int64_t x = std::clamp<int64_t>(int64_t{wordX} + kRight, 0,
                                          std::max<int64_t>(0, kScreenWidth - int64_t{width}));
    // Worked example: a word at y 300 puts the pop-up at y 120. A word at y 100 gives -80, so a
    // pop-up 90 tall goes to y 0, while one 150 tall (taller than 100) goes to y 100 + 28 + 20 =
    // 148.
    int64_t y = int64_t{wordY} - kAbove;
    if (y < 0) {
        // No room above: at the screen's top edge while that leaves the word in sight, else
        // below the word (the top rows of the full-screen layer), never over it.
        y = height <= int64_t{wordY} ? 0 : int64_t{wordY} + kWordHeight + kBelowGap;
    }
    y = std::clamp<int64_t>(y, 0, std::max<int64_t>(0, kScreenHeight - int64_t{height}));
    return {static_cast<int>(x), static_cast<int>(y)};
}

}  // namespace tavrin
