/*
 * Parses the selection-tree file into at most kMaxTrees trees, one entry per line with its depth,
 * label, flag and script, and picks the visible entries of a column. "END" closes a tree and
 * "ALLEND" stops reading. TreeColumnEntries relies on file order, taking a shallower entry as the
 * end of a subtree.
 */
#include "core/extras/tree_file.h"

#include <algorithm>

#include "core/script/arguments.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

// A flag number: decimal digits; anything else, or a number past the flags, is -1 (never set).
int FlagNumber(std::string_view s) {
    s = TrimBlanks(s);
    if (s.empty() ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    // A long number clamps to kTreeFlagBits, which the next line turns into -1: "99999" gives -1.
    const int32_t v = ReadDecimalClamped(s, 0, kTreeFlagBits);
    return v < kTreeFlagBits ? v : -1;
}

}  // namespace

std::vector<Tree> ReadTreeFile(ScriptBytes script) {
    std::vector<Tree> trees(1);
    for (size_t pos = 0; pos < script.size();) {
        const std::string_view line = LineAt(script, static_cast<int>(pos));
        pos += line.size() + 1;
        if (line.empty()) continue;
        const std::string upper = SjisUpper(TrimBlanks(line));
        if (upper == "ALLEND") break;
        if (upper == "END") {
            // The fifth "END" stops reading, so no more than kMaxTrees trees are made.
            if (static_cast<int>(trees.size()) >= kMaxTrees) break;
            trees.emplace_back();
            continue;
        }
        Tree& tree = trees.back();
        // Entries past the limit are skipped, but lines are still read so a later "END" is found.
        if (static_cast<int>(tree.size()) >= kMaxTreeEntries) continue;
        const size_t spaces = std::min(line.find_first_not_of(' '), line.size());
        const std::string_view rest = line.substr(spaces);
        TreeEntry entry;
        // Depth counts leading spaces only and is capped: twelve spaces give depth 9.
        entry.depth = std::min(static_cast<int>(spaces), kMaxTreeDepth);
        entry.label = std::string(CommaField(rest, 0));
        entry.flag = FlagNumber(CommaField(rest, 1));
        entry.script = std::string(TrimBlanks(CommaField(rest, 2)));
        tree.push_back(std::move(entry));
    }
    // A file that ends with "END" has no tree after it.
    if (trees.size() > 1 && trees.back().empty()) trees.pop_back();
    return trees;
}

std::vector<int> TreeColumnEntries(const Tree& tree, int first, int column,
                                   const std::bitset<kTreeFlagBits>& flags) {
    std::vector<int> rows;
    for (int i = std::max(first, 0); i < static_cast<int>(tree.size()); ++i) {
        const TreeEntry& entry = tree[static_cast<size_t>(i)];
        // An entry shallower than the column ends the subtree the column belongs to.
        if (entry.depth < column) break;
        if (entry.depth != column) continue;
        if (entry.flag < 0 || !flags[static_cast<size_t>(entry.flag)]) continue;
        // Flagged entries past kTreeRows end the walk.
        if (static_cast<int>(rows.size()) >= kTreeRows) break;
        rows.push_back(i);
    }
    return rows;
}

}  // namespace tavrin
