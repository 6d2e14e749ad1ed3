#pragma once

// The recollection screen's list of scenes ("sys_flashbak") and the play lists' editing, as
// plain data.

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/script/script_text.h"

namespace tavrin {

inline constexpr int kSceneListMax = 2000;  // one scene-seen bit per entry
inline constexpr int kPlayListEntries = 50;
inline constexpr int kPlayListShown = 27;  // the panel shows and takes this many

// Parallel lists: every non-empty line up to ":END" is one entry. Section labels (":...") and
// group headings ("*...") keep their whole line as title and have no script; a scene line is
// "title,script".
struct SceneList {
    std::vector<std::string> titles;   // upper-cased
    std::vector<std::string> scripts;  // upper-cased; empty for labels and headings

    int Size() const { return static_cast<int>(titles.size()); }
    bool IsHeading(int i) const;
    bool IsLabel(int i) const;
    bool IsScene(int i) const;
};

SceneList ReadSceneList(ScriptBytes script);

// The entries whose script is the given (upper-cased) name, each with the nearest group heading
// above it inside its section.
std::vector<int> SceneSeenBits(const SceneList& list, std::string_view upperName);

// The label of a tab's section, with its page number from 1 on the tabs that have pages.
std::string SectionLabel(int tab, int page);
inline constexpr int kRecollectionTabs = 5;
inline constexpr std::array<int, kRecollectionTabs> kTabPages = {0, 2, 0, 10, 5};

// The cells of the left list: for each of 150 cells the scene entry shown there, 0 for none,
// and the headings written (entry and their first cell).
inline constexpr int kSceneCells = 150;
struct SceneCells {
    std::array<int, kSceneCells> cells{};
    std::vector<std::array<int, 2>> headings;  // entry, cell
};
SceneCells LayOutSection(const SceneList& list, std::string_view label,
                         const std::bitset<kSceneListMax>& seen);

using PlayList = std::array<int32_t, kPlayListEntries>;
// The number of entries before the first 0.
int PlayListLength(const PlayList& list);
// Appends a scene unless the list already holds kPlayListShown; false when it did not.
bool AppendToPlayList(PlayList& list, int32_t scene);
// Removes entry `selected` (from 1) moving the later ones up; returns the selection afterwards
// (moved up when nothing is left at its place).
int RemoveFromPlayList(PlayList& list, int selected);
// Entries that are not scenes of the list (a damaged kaiso.dat) are dropped, the rest kept in
// order.
void CleanPlayList(PlayList& list, const SceneList& scenes);

}  // namespace tavrin
