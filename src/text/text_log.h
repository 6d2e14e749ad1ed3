#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/text_page.h"

namespace tavrin {

inline constexpr int kLogLineSize = 70;
inline constexpr int kLogLineCount = 1000;
inline constexpr int kPageHistorySize = 20;
inline constexpr size_t kSceneDescriptionSize = 128;
inline constexpr size_t kPageVoicesSize = 256;

// The lines typed so far, oldest first: finished lines in slots 0..count-1, the line being
// written in slot count. A voice line is '@' and the voice's entry name.
struct TextLog {
    std::vector<uint8_t> bytes = std::vector<uint8_t>((kLogLineCount + 1) * kLogLineSize);
    int count = 0;
    int writePosition = 0;

    // Appends to the line being written; a line keeps at most 69 bytes and its NUL, so a long
    // line never runs into the next slot.
    void Append(std::string_view text);
    // Slot i as text (finished lines and the one being written).
    std::string_view Line(int i) const;
};

void ClearTextLog(TextLog& log);
// Ends the line being written and starts the next; past 1000 lines the oldest drops out.
void NewBacklogLine(TextLog& log);

// One finished page as the page history shows it again.
struct PageRecord {
    std::array<std::array<uint8_t, kPageColumns>, kPageRows> chars{};
    std::string scene;   // background name, then ","-separated character pictures
    int layout = 0;      // S023 when recorded
    int fullScreen = 0;  // S150 when recorded
    std::string voices;  // the page's voices, each followed by a space
};

struct PageHistory {
    std::array<PageRecord, kPageHistorySize> slots;
    int pageCounter = 0;
    int viewingOffset = 0;
};

// The picture names of a scene, as the picture commands keep them.
struct SceneNames {
    std::string background;
    std::string left;  // also the full-screen picture's name
    std::string right;
    std::string centre;
};

// The scene description of a page: the background, then the layout's character pictures.
std::string SceneDescription(const SceneNames& names, int layout);

// Records the page into slot pageCounter mod 20 and empties the page's voice list.
void RecordPage(PageHistory& history, const TextPage& page, const SceneNames& names, int layout,
                int fullScreen, std::string& pageVoiceList);

// Appends a voice name and a space to the page's voice list, within its 255 bytes.
void AddPageVoice(std::string& pageVoiceList, std::string_view name);

}  // namespace tavrin
