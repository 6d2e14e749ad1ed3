/*
 * Keeps two records of what the player has read: a backlog of fixed 70-byte Shift-JIS line slots
 * in one flat buffer, and a 20-slot ring of finished pages with their scene and voices. Typing
 * calls Append for each logged character and NewBacklogLine at each line end, so the slot at index
 * count is the open line. RecordPage takes the page voice list that AddPageVoice fills, and
 * empties it.
 */
#include "text/text_log.h"

#include <algorithm>
#include <cstring>

#include "core/text/sjis.h"

namespace tavrin {

void TextLog::Append(std::string_view text) {
    const int lineEnd = count * kLogLineSize + kLogLineSize - 1;  // the NUL's place
    if (writePosition < 0 || writePosition > lineEnd) return;
    // Whole characters only: a line cut inside a double-byte character would show its lead byte
    // pairing with the NUL, and the list would draw a stray glyph.
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = IsSjisLeadByte(static_cast<uint8_t>(text[i])) ? 2 : 1;
        // A two-byte character with room for only one byte stops the copy. For example, at
        // writePosition 68 in slot 0, 68 + 2 > 69, so the NUL goes at 68 and the rest of the text
        // is dropped.
        if (i + n > text.size() || writePosition + static_cast<int>(n) > lineEnd) break;
        for (size_t k = 0; k < n; ++k) {
            bytes[static_cast<size_t>(writePosition++)] = static_cast<uint8_t>(text[i + k]);
        }
        i += n;
    }
    bytes[static_cast<size_t>(writePosition)] = 0;
}

std::string_view TextLog::Line(int i) const {
    // A count read from a damaged save never makes a slot outside the buffer.
    if (i < 0 || i > count || static_cast<size_t>(i + 1) * kLogLineSize > bytes.size()) return {};
    const char* start = reinterpret_cast<const char*>(bytes.data()) + i * kLogLineSize;
    return std::string_view(start, strnlen(start, kLogLineSize));
}

void ClearTextLog(TextLog& log) {
    std::fill(log.bytes.begin(), log.bytes.end(), 0);
    log.count = 0;
    log.writePosition = 0;
}

void NewBacklogLine(TextLog& log) {
    if (log.writePosition >= 0 && static_cast<size_t>(log.writePosition) < log.bytes.size()) {
        log.bytes[static_cast<size_t>(log.writePosition)] = 0;
    }
    // When full, slots 1..1000 move down one and slot 0 is lost. The open line stays at slot 1000,
    // the buffer's last, and the fill below clears the copy left there.
    if (log.count >= kLogLineCount) {
        std::copy(log.bytes.begin() + kLogLineSize, log.bytes.end(), log.bytes.begin());
        log.count = kLogLineCount;
    } else {
        log.count += 1;
    }
    log.writePosition = log.count * kLogLineSize;
    std::fill_n(log.bytes.begin() + log.writePosition, kLogLineSize, 0);
}

std::string SceneDescription(const SceneNames& names, int layout) {
    std::string out = names.background;
    auto add = [&out](const std::string& name) { out += "," + name; };
    switch (layout) {
        case 1:
            add(names.left);
            break;
        case 2:
            add(names.right);
            break;
        case 3:
            add(names.left), add(names.right);
            break;
        case 4:
            add(names.centre);
            break;
        case 5:
            add(names.left), add(names.centre);
            break;
        case 6:
            add(names.centre), add(names.right);
            break;
        case 7:
            add(names.left), add(names.centre), add(names.right);
            break;
        // Layout 8 records the same picture as layout 1.
        case 8:
            add(names.left);
            break;
        default:
            break;
    }
    // The description is capped at 127 bytes.
    if (out.size() >= kSceneDescriptionSize) out.resize(kSceneDescriptionSize - 1);
    return out;
}

void RecordPage(PageHistory& history, const TextPage& page, const SceneNames& names, int layout,
                int fullScreen, std::string& pageVoiceList) {
    // The counter is a script-era int; wrapping must stay defined and the slot non-negative.
    const uint32_t counter = static_cast<uint32_t>(history.pageCounter);
    // For example, a counter wrapped to -1 reads as 4294967295 and lands in slot 15.
    PageRecord& slot = history.slots[counter % kPageHistorySize];
    slot.chars = page.chars;
    slot.scene = SceneDescription(names, layout);
    slot.layout = layout;
    slot.fullScreen = fullScreen;
    slot.voices = pageVoiceList.substr(0, kPageVoicesSize - 1);
    pageVoiceList.clear();
    history.pageCounter = static_cast<int>(counter + 1u);
}

void AddPageVoice(std::string& pageVoiceList, std::string_view name) {
    std::string entry(name);
    entry += ' ';
    // For example, a list of 253 bytes leaves room 2, so "v01" adds only "v0"; a full list adds
    // nothing.
    const size_t room = kPageVoicesSize - 1 - std::min(pageVoiceList.size(), kPageVoicesSize - 1);
    pageVoiceList += entry.substr(0, room);
}

}  // namespace tavrin
