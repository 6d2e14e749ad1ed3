/*
 * Reads the scene list into parallel title and script vectors indexed by entry position, and
 * answers questions over those positions. It finds which entries a script marks as seen, places a
 * section's seen entries in the cell grid and edits play lists of entry numbers. Play lists end at
 * their first 0, which is why entry 0 is never a scene and why appending refuses 0.
 */
#include "core/extras/scene_list.h"

#include <algorithm>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

constexpr int kSectionWalk = 150;  // entries walked after a section label
constexpr int kCellColumns = 3;

}  // namespace

bool SceneList::IsHeading(int i) const {
    return i >= 0 && i < Size() && !titles[static_cast<size_t>(i)].empty() &&
           titles[static_cast<size_t>(i)][0] == '*';
}

bool SceneList::IsLabel(int i) const {
    return i >= 0 && i < Size() && !titles[static_cast<size_t>(i)].empty() &&
           titles[static_cast<size_t>(i)][0] == ':';
}

bool SceneList::IsScene(int i) const {
    // Index 0 is excluded because 0 marks the end of a play list.
    return i > 0 && i < Size() && !IsHeading(i) && !IsLabel(i);
}

SceneList ReadSceneList(ScriptBytes script) {
    SceneList list;
    // Stopping at kSceneListMax entries keeps every entry index inside the seen bitset.
    for (size_t pos = 0; pos < script.size() && list.Size() < kSceneListMax;) {
        const std::string_view raw = LineAt(script, static_cast<int>(pos));
        pos += raw.size() + 1;
        if (raw.empty()) continue;
        const std::string line = SjisUpper(raw);
        if (line[0] == ':' || line[0] == '*') {
            list.titles.push_back(line);
            list.scripts.emplace_back();
            // The ":END" line is itself kept as an entry before reading stops.
            if (line == ":END") break;
            continue;
        }
        // "ROOM,SC01,X" gives title "ROOM" and script "SC01"; fields after the second comma are
        // dropped, and a line with no comma gets an empty script.
        const size_t comma = line.find(',');
        list.titles.push_back(line.substr(0, comma));
        if (comma == std::string::npos) {
            list.scripts.emplace_back();
        } else {
            const size_t end = line.find(',', comma + 1);
            list.scripts.push_back(line.substr(
                comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1));
        }
    }
    return list;
}

std::vector<int> SceneSeenBits(const SceneList& list, std::string_view upperName) {
    std::vector<int> bits;
    // Labels and headings have empty scripts, so an empty name would otherwise match each of them.
    if (upperName.empty()) return bits;
    for (int i = 0; i < list.Size(); ++i) {
        if (list.scripts[static_cast<size_t>(i)] != upperName) continue;
        bits.push_back(i);
        // A heading in an earlier section is not this scene's group.
        for (int h = i - 1; h >= 0 && !list.IsLabel(h); --h) {
            if (list.IsHeading(h)) {
                bits.push_back(h);
                break;
            }
        }
    }
    return bits;
}

std::string SectionLabel(int tab, int page) {
    static constexpr std::array<const char*, kRecollectionTabs> kSections = {
        ":MORNING", ":BATH", ":BLOOMER", ":NIGHT", ":EVENT"};
    if (tab < 0 || tab >= kRecollectionTabs) return {};
    std::string label = kSections[static_cast<size_t>(tab)];
    // Only paged tabs get a number: tab 1, page 0 gives ":BATH1", while tab 0 gives ":MORNING"
    // whatever the page.
    if (kTabPages[static_cast<size_t>(tab)] > 0) label += std::to_string(page + 1);
    return label;
}

SceneCells LayOutSection(const SceneList& list, std::string_view label,
                         const std::bitset<kSceneListMax>& seen) {
    SceneCells out;
    const auto it = std::find(list.titles.begin(), list.titles.end(), label);
    if (it == list.titles.end()) return out;
    const int start = static_cast<int>(it - list.titles.begin()) + 1;
    int k = 0;
    for (int i = start; i < list.Size() && i < start + kSectionWalk; ++i) {
        if (list.IsLabel(i)) break;
        const bool on = seen[static_cast<size_t>(i)];
        if (list.IsHeading(i)) {
            if (on) {
                // A seen heading starts a fresh row of three: k = 4 rounds up to 6, the heading is
                // recorded at cell 6 and k becomes 9. An unseen heading still takes three cells
                // but is not rounded.
                k = (k + kCellColumns - 1) / kCellColumns * kCellColumns;
                if (k < kSceneCells) out.headings.push_back({i, k});
            }
            k += kCellColumns;
        } else {
            // Each scene takes a cell whether seen or not, so unseen scenes leave 0 cells; cells
            // past kSceneCells are dropped while k keeps counting.
            if (on && k < kSceneCells) out.cells[static_cast<size_t>(k)] = i;
            ++k;
        }
    }
    return out;
}

int PlayListLength(const PlayList& list) {
    const auto it = std::find(list.begin(), list.end(), 0);
    return static_cast<int>(it - list.begin());
}

bool AppendToPlayList(PlayList& list, int32_t scene) {
    const int n = PlayListLength(list);
    // Only kPlayListShown entries are taken, though the array holds kPlayListEntries.
    if (n >= kPlayListShown || scene <= 0) return false;
    list[static_cast<size_t>(n)] = scene;
    return true;
}

int RemoveFromPlayList(PlayList& list, int selected) {
    if (selected < 1 || selected > kPlayListEntries) return selected;
    for (int i = selected - 1; i + 1 < kPlayListEntries; ++i) {
        list[static_cast<size_t>(i)] = list[static_cast<size_t>(i + 1)];
    }
    list[kPlayListEntries - 1] = 0;
    // When the removed entry was the last one the selection moves up: [5, 7] with 2 selected
    // leaves [5] with 1 selected, and removing the only entry gives 0.
    if (list[static_cast<size_t>(selected - 1)] == 0) --selected;
    return selected;
}

void CleanPlayList(PlayList& list, const SceneList& scenes) {
    PlayList kept{};
    size_t n = 0;
    for (const int32_t entry : list) {
        if (entry == 0) break;
        // Non-scenes are dropped without leaving a gap, duplicates are kept, and at most
        // kPlayListShown survive.
        if (scenes.IsScene(entry) && n < static_cast<size_t>(kPlayListShown)) kept[n++] = entry;
    }
    list = kept;
}

}  // namespace tavrin
