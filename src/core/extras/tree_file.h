#pragma once

// The selection tree's file "seltree": up to five trees of labelled entries, each indented by
// its depth, shown when their T flag is set.

#include <bitset>
#include <string>
#include <vector>

#include "core/script/script_text.h"

namespace tavrin {

inline constexpr int kMaxTrees = 5;
inline constexpr int kMaxTreeEntries = 500;
inline constexpr int kMaxTreeDepth = 9;
inline constexpr int kTreeRows = 15;
inline constexpr int kTreeFlagBits = 10000;

struct TreeEntry {
    int depth = 0;       // leading spaces, at most kMaxTreeDepth
    std::string label;   // Shift-JIS
    int flag = 0;        // the T flag that shows it
    std::string script;  // called when chosen; empty for an entry that only opens its children
    bool operator==(const TreeEntry&) const = default;
};

using Tree = std::vector<TreeEntry>;

std::vector<Tree> ReadTreeFile(ScriptBytes script);

// The rows of a column: from entry `first`, while entries are at least `column` deep, each
// entry of exactly that depth whose flag is set, at most kTreeRows of them.
std::vector<int> TreeColumnEntries(const Tree& tree, int first, int column,
                                   const std::bitset<kTreeFlagBits>& flags);

}  // namespace tavrin
