// The extras' side scripts from any bytes: the viewer's layout with its CG list, slot states
// and hit test, the recollection list with its section layout, and the selection tree file.
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "core/extras/scene_list.h"
#include "core/extras/tree_file.h"
#include "core/extras/view_layout.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScriptBytes script(data, size);

    (void)ReadCgList(script);
    // The page buttons are read once and given to both view pages' hit tests.
    const auto buttons = ReadViewPageButtons(script);
    for (const char* name : {"VIEW_1", "VIEW_2"}) {
        if (auto page = ReadViewPage(script, name)) {
            std::bitset<kViewCgBits> cg;
            // Every CG bit and every flag bit is set, so the flags are applied with all of them
            // on.
            cg.set();
            ApplyViewFlags(*page, cg, std::bitset<kViewFlagBits>().set());
            // Runs from -1 to sets.size() inclusive, one past each end of the valid indexes: a
            // page of 3 sets is probed at -1, 0, 1, 2 and 3, always at point 100,100.
            for (int set = -1; set <= static_cast<int>(page->sets.size()); ++set) {
                (void)ViewItemAt(*page, set, buttons, 100, 100);
            }
        }
    }

    const SceneList list = ReadSceneList(script);
    std::bitset<kSceneListMax> seen;
    seen.set();
    for (int tab = 0; tab < kRecollectionTabs; ++tab) {
        (void)LayOutSection(list, SectionLabel(tab, 0), seen);
    }
    for (const std::string& name : list.scripts) (void)SceneSeenBits(list, name);
    PlayList play{};
    // Only the first min(list.Size(), kPlayListEntries) places get their own index; the rest stay
    // zero from the value-initialised array.
    for (int i = 0; i < list.Size() && i < kPlayListEntries; ++i) play[static_cast<size_t>(i)] = i;
    CleanPlayList(play, list);

    const auto trees = ReadTreeFile(script);
    std::bitset<kTreeFlagBits> flags;
    flags.set();
    for (const Tree& tree : trees) {
        // Each tree entry is asked for its column at its own depth, with every flag set.
        for (int i = 0; i < static_cast<int>(tree.size()); ++i) {
            (void)TreeColumnEntries(tree, i, tree[static_cast<size_t>(i)].depth, flags);
        }
    }
    return 0;
}
