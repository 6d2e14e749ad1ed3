#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/graphics/surface.h"
#include "core/script/script_text.h"

namespace tavrin {

inline constexpr int kGlossaryIndexSize = 1000;
inline constexpr int kMaxHotSpots = 10;
inline constexpr int kSpeakerTagCount = 9;
inline constexpr int kHotSpotHeight = 28;
inline constexpr size_t kPopupPieceBytes = 20;
inline constexpr int kPopupPieces = 10;

struct GlossaryEntry {
    std::string title;        // Shift-JIS
    std::string description;  // Shift-JIS
};

// A glossary word typed on the current page: its top-left on screen, its width and its entry.
struct GlossaryHotSpot {
    int x = 0;
    int y = 0;
    int width = 0;
    int entry = 0;
};

struct Glossary {
    std::vector<GlossaryEntry> entries;
    std::array<int, kGlossaryIndexSize> index{};
    std::array<GlossaryHotSpot, kMaxHotSpots> hotSpots{};
    int hotSpotCount = 0;
    int shownPopup = 0;  // 0 none, else hot spot index + 1
    Surface tips;        // "sys_tips": colour over coverage
    Surface popup;
    // The speakers whose lines drama mode hides, as the game ships them, then "【？？？】".
    std::vector<std::string> SpeakerTagList;
};

// Reads the "tips" side script: ":N" starts entry N, whose title and description are the next
// two lines; ":END" ends the glossary. A number that is not a plain decimal stops the reading
// there, keeping what came before.
void ParseGlossary(Glossary& g, ScriptBytes script);

// The entry shown for number n: numbers never defined (or outside 0..999) show entry 0. Null
// when the glossary is empty.
const GlossaryEntry* GlossaryEntryFor(const Glossary& g, int n);

void ForgetHotSpots(Glossary& g);
// Registers a word; the eleventh and later words of a page get none.
void RegisterHotSpot(Glossary& g, int x, int y, int width, int entry);
// The hot spot under (x, y), or -1.
int FindHotSpot(const Glossary& g, int x, int y);

struct PopupOrigin {
    int x = 0;
    int y = 0;
};
// Where the pop-up of a word at (wordX, wordY) goes: above and to the right of it, moved as far
// as it takes to keep the whole pop-up on the screen (a word on the top rows of the full-screen
// layer would otherwise put it above the screen's edge).
PopupOrigin GlossaryPopupOrigin(int wordX, int wordY, int width, int height);

// The description cut into the pop-up's lines of 20 bytes, at most 10.
std::vector<std::string> DescriptionPieces(std::string_view description);

// The date display's text for V100 = month * 100 + day.
std::string DateText(int v100);

// The speaker tags from the game's "speakers" side script: its first eight non-empty lines,
// then "【？？？】".
std::vector<std::string> ParseSpeakerTags(ScriptBytes script);
// True when drama mode is on and the speaker text equals one of the tags exactly.
bool IsHiddenSpeaker(const Glossary& g, int dramaMode, std::string_view speaker);

}  // namespace tavrin
