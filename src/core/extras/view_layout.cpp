/*
 * Parses the viewer's layout script into ViewPage data and hit-tests the result. A page is found
 * by its label, and one LineReader carries the read position through the header block into each
 * set block. So the header is read first, then exactly as many set blocks as SET declares, in file
 * order. Gallery CG names get seen bits by counting every name in file order, which ReadCgList
 * repeats for VIEW_1 so its list lines up with those bits. ApplyViewFlags turns seen bits and E
 * flags into slot states, which ViewItemAt consults.
 */
#include "core/extras/view_layout.h"

#include <algorithm>
#include <climits>

#include "core/script/arguments.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

// Leading decimal digits with an optional sign; anything else reads as 0. Saturates instead
// of overflowing.
int Decimal(std::string_view s) {
    return ReadDecimalClamped(s, -INT_MAX, INT_MAX);
}

// Coordinates far off the screen are kept from growing so large that a slot's position plus its
// size could overflow.
constexpr int kCoordinateLimit = 1 << 20;
int Coordinate(std::string_view s) {
    // With both limited to 1 << 20, a slot's position plus its thumbnail size stays far below
    // INT_MAX.
    return std::clamp(Decimal(s), -kCoordinateLimit, kCoordinateLimit);
}

ViewRect RectOf(std::string_view value) {
    return {Coordinate(CommaField(value, 0)), Coordinate(CommaField(value, 1)),
            Coordinate(CommaField(value, 2)), Coordinate(CommaField(value, 3))};
}

// Reads the script's lines from an offset, upper-cased.
class LineReader {
  public:
    LineReader(ScriptBytes script, int from) : script_(script), pos_(from) {}
    // A negative start, as from a missing label, reads as already at the end.
    bool AtEnd() const { return pos_ < 0 || pos_ >= static_cast<int>(script_.size()); }
    std::string Next() {
        const std::string_view line = LineAt(script_, pos_);
        pos_ += static_cast<int>(line.size()) + 1;
        return SjisUpper(line);
    }

  private:
    ScriptBytes script_;
    int pos_;
};

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

KeyValue SplitLine(std::string_view line) {
    const size_t colon = line.find(':');
    // Without a colon the whole trimmed line is the key and the value is empty; the value is not
    // trimmed here, each field is trimmed where it is read.
    if (colon == std::string_view::npos) return {TrimBlanks(line), {}};
    return {TrimBlanks(line.substr(0, colon)), line.substr(colon + 1)};
}

bool Skipped(std::string_view line) {
    return line.empty() || line == "{";
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A key of one letter and one digit ("P3", "M0"): the digit, or -1.
int LetterDigit(std::string_view key, char letter) {
    if (key.size() == 2 && key[0] == letter && IsDigit(key[1])) return key[1] - '0';
    return -1;
}

// Reads a block's lines until "}" (or the end of the script, or `limit` lines, counting the
// skipped ones), calling f(key, value) for each block line.
template <typename F>
void ReadBlock(LineReader& r, int limit, F&& f) {
    // The limit counts skipped lines too, so a set block without "}" ends after kViewSetBlockLines
    // lines and the next set block starts right there.
    for (int n = 0; n < limit && !r.AtEnd(); ++n) {
        const std::string line = r.Next();
        if (Skipped(line)) continue;
        if (line == "}") return;
        const KeyValue kv = SplitLine(line);
        f(kv.key, kv.value);
    }
}

void ReadHeader(ViewPage& page, int& setCount, std::string_view key, std::string_view value) {
    if (key == "TYPE") {
        page.type = std::clamp(Decimal(CommaField(value, 0)), 0, 3);
    } else if (key == "GRA") {
        for (int i = 0; i < 3; ++i)
            page.gra[static_cast<size_t>(i)] = TrimBlanks(CommaField(value, i));
    } else if (key == "PLATE") {
        page.plate = TrimBlanks(CommaField(value, 0));
    } else if (key == "SET") {
        // The header's SET value fixes how many set blocks follow, from 0 to kViewMaxSets.
        setCount = std::clamp(Decimal(CommaField(value, 0)), 0, kViewMaxSets);
    } else if (key == "THM_SIZE") {
        page.thumbWidth = std::max(0, Coordinate(CommaField(value, 0)));
        page.thumbHeight = std::max(0, Coordinate(CommaField(value, 1)));
    } else if (key == "NEXT") {
        page.next = RectOf(value);
    } else if (key == "PREV") {
        page.prev = RectOf(value);
    } else if (key == "EXIT") {
        page.exit = RectOf(value);
    } else if (const int d = LetterDigit(key, 'P'); d >= 0) {
        page.setButtons[static_cast<size_t>(d)] = RectOf(value);
    } else if (!key.empty() && IsDigit(key[0])) {
        const int n = Decimal(key);
        if (n >= 1 && n <= kViewSlots) {
            page.slotPos[static_cast<size_t>(n)] = {Coordinate(CommaField(value, 0)),
                                                    Coordinate(CommaField(value, 1))};
        }
    }
}

void ReadSetLine(ViewPage& page, ViewSet& set, int& cgCount, std::string_view key,
                 std::string_view value) {
    if (key == "GRA") {
        for (int i = 0; i < 3; ++i)
            set.gra[static_cast<size_t>(i)] = TrimBlanks(CommaField(value, i));
        return;
    }
    if (key.empty() || !IsDigit(key[0])) return;
    const int n = Decimal(key);
    if (n < 1 || n > kViewSlots) {
        // No such slot, but its names still take their places in the CG list.
        for (int i = 0; i < kViewCgsPerSlot; ++i) {
            if (!TrimBlanks(CommaField(value, i)).empty()) ++cgCount;
        }
        return;
    }
    ViewSlot& slot = set.slots[static_cast<size_t>(n)];
    slot.text = TrimBlanks(value);
    // Named slots start locked on gallery and replay pages until ApplyViewFlags, plain on
    // music-room pages; music-player slots are set later by ReadViewPage, and unnamed slots stay
    // absent.
    switch (page.type) {
        case kViewGallery:
            slot.cgs.clear();
            for (int i = 0; i < kViewCgsPerSlot; ++i) {
                const std::string_view name = TrimBlanks(CommaField(value, i));
                // Each non-empty name takes the next seen bit in file order: slot 1 "A,B" then
                // slot 2 "C" gives bits 0, 1 and 2.
                if (!name.empty()) slot.cgs.push_back({std::string(name), cgCount++});
            }
            slot.state = kSlotLocked;
            break;
        case kViewReplay:
            slot.flag = Decimal(CommaField(value, 0));
            // A replay slot's value is "flag,script", so its text is replaced by the second field.
            slot.text = TrimBlanks(CommaField(value, 1));
            slot.state = kSlotLocked;
            break;
        case kViewMusicRoom:
            slot.state = kSlotPlain;
            break;
        default:
            break;
    }
}

}  // namespace

std::array<ViewRect, kViewPageButtons> ReadViewPageButtons(ScriptBytes script) {
    std::array<ViewRect, kViewPageButtons> buttons{};
    const int at = FindLabel(script, "VIEW_0");
    if (at < 0) return buttons;
    LineReader r(script, at);
    ReadBlock(r, INT_MAX, [&](std::string_view key, std::string_view value) {
        if (const int d = LetterDigit(key, 'M'); d >= 0 && d < kViewPageButtons) {
            buttons[static_cast<size_t>(d)] = RectOf(value);
        }
    });
    return buttons;
}

std::optional<ViewPage> ReadViewPage(ScriptBytes script, std::string_view name) {
    const int at = FindLabel(script, SjisUpper(name));
    if (at < 0) return std::nullopt;
    ViewPage page;
    int setCount = 0;
    LineReader r(script, at);
    ReadBlock(r, INT_MAX, [&](std::string_view key, std::string_view value) {
        ReadHeader(page, setCount, key, value);
    });
    // The reader now stands after the header block, and each set reads the next block in turn.
    page.sets.resize(static_cast<size_t>(setCount));
    int cgCount = 0;
    for (ViewSet& set : page.sets) {
        // Sets start with the page's pictures; a GRA line in the set replaces all three, blank
        // fields included.
        set.gra = page.gra;
        ReadBlock(r, kViewSetBlockLines, [&](std::string_view key, std::string_view value) {
            ReadSetLine(page, set, cgCount, key, value);
        });
        if (page.type == kViewMusicPlayer) {
            // Every music-player slot becomes plain, whether or not its block names it.
            for (int n = 1; n <= kViewSlots; ++n) {
                set.slots[static_cast<size_t>(n)].state = kSlotPlain;
            }
        }
    }
    return page;
}

void ApplyViewFlags(ViewPage& page, const std::bitset<kViewCgBits>& cgSeen,
                    const std::bitset<kViewFlagBits>& flags) {
    // Resetting the counts lets the flags be applied again without the counts adding up.
    page.listedCgs = 0;
    page.seenCgs = 0;
    for (ViewSet& set : page.sets) {
        for (ViewSlot& slot : set.slots) {
            if (slot.state == kSlotAbsent) continue;
            if (page.type == kViewGallery) {
                int seen = 0;
                // A seenBit past the kept bits counts as unseen but is still listed.
                for (const ViewCg& cg : slot.cgs) {
                    if (cg.seenBit < kViewCgBits && cgSeen[static_cast<size_t>(cg.seenBit)]) ++seen;
                }
                page.listedCgs += static_cast<int>(slot.cgs.size());
                page.seenCgs += seen;
                // With three CGs: none seen is locked, all three seen shows the thumbnail, one or
                // two seen is plain.
                slot.state = seen == 0                                   ? kSlotLocked
                             : seen == static_cast<int>(slot.cgs.size()) ? kSlotThumbnail
                                                                         : kSlotPlain;
            } else if (page.type == kViewReplay) {
                // A flag outside 0..kViewFlagBits - 1 never opens the slot.
                const bool open = slot.flag >= 0 && slot.flag < kViewFlagBits &&
                                  flags[static_cast<size_t>(slot.flag)];
                slot.state = open ? kSlotThumbnail : kSlotLocked;
            }
        }
    }
}

std::vector<std::string> ReadCgList(ScriptBytes script) {
    std::vector<std::string> list;
    const int at = FindLabel(script, "VIEW_1");
    if (at < 0) return list;
    LineReader r(script, at);
    int setCount = 0;
    ReadBlock(r, INT_MAX, [&](std::string_view key, std::string_view value) {
        if (key == "SET") setCount = std::clamp(Decimal(CommaField(value, 0)), 0, kViewMaxSets);
    });
    // Names are counted as ReadSetLine counts seen bits on a gallery page, so entry i of this list
    // goes with seen bit i.
    for (int set = 0; set < setCount; ++set) {
        ReadBlock(r, kViewSetBlockLines, [&](std::string_view key, std::string_view value) {
            if (key.empty() || !IsDigit(key[0])) return;
            for (int i = 0; i < kViewCgsPerSlot; ++i) {
                const std::string_view name = TrimBlanks(CommaField(value, i));
                if (!name.empty()) list.emplace_back(name);
            }
        });
    }
    return list;
}

int ViewItemAt(const ViewPage& page, int set, const std::array<ViewRect, kViewPageButtons>& pages,
               int x, int y) {
    // An out-of-range set skips the slots, but the buttons are still tested.
    if (set >= 0 && set < static_cast<int>(page.sets.size())) {
        const ViewSet& s = page.sets[static_cast<size_t>(set)];
        for (int n = 1; n <= kViewSlots; ++n) {
            // Only plain and thumbnail slots are hit, and slots are tested before any button, so a
            // slot overlapping a button wins.
            if (s.slots[static_cast<size_t>(n)].state > kSlotLocked &&
                page.SlotRect(n).Contains(x, y)) {
                return n;
            }
        }
    }
    for (int d = 0; d < kViewSetButtons; ++d) {
        if (page.setButtons[static_cast<size_t>(d)].Contains(x, y)) return kViewItemSetButton + d;
    }
    for (int d = 0; d < kViewPageButtons; ++d) {
        if (pages[static_cast<size_t>(d)].Contains(x, y)) return kViewItemPageButton + d;
    }
    if (page.exit.Contains(x, y)) return kViewItemExit;
    if (page.prev.Contains(x, y)) return kViewItemPrev;
    if (page.next.Contains(x, y)) return kViewItemNext;
    return kViewItemNone;
}

}  // namespace tavrin
