#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/script/command_call.h"

namespace tavrin {

struct TForm1;

using CommandHandler = CommandResult (*)(TForm1& e, const CommandCall& call);

struct CommandEntry {
    std::string_view keyword;  // lower case, with its trailing blank where it has one
    int argumentOffset;        // into the line, prefix included
    CommandHandler handler;    // SkipCommand until the owning subsystem provides one
};

inline constexpr int kCommandCount = 61;
inline constexpr int kTagCount = 12;

// The command keywords in their fixed order: the order decides between keywords that share a
// beginning ("exitgame" before "exit"), and the index is what ExecuteCommand receives.
extern const std::array<CommandEntry, kCommandCount> CommandTable;

// The inline tags of text lines ("[" tag ... "]"), in their matching order.
extern const std::array<std::string_view, kTagCount> TagTable;

// A command this engine does not carry out: passed over like an unknown keyword.
CommandResult SkipCommand(TForm1& e, const CommandCall& call);

// Where the call's argument starts in its line (the prefix counted).
size_t ArgumentStart(const CommandCall& call);

// The first entry whose keyword the text (the line after its prefix) begins with, case
// ignored; nothing when none does.
std::optional<int> FindCommand(std::string_view textAfterPrefix);

// The first tag that the text after "[" begins with, case ignored.
std::optional<int> FindTag(std::string_view textAfterBracket);

// Indexes that the interpreter treats specially.
inline constexpr int kCommandGra = 0;
inline constexpr int kCommandSelect = 5;
inline constexpr int kCommandClickmap = 6;
inline constexpr int kCommandLoad = 17;
inline constexpr int kCommandSave = 32;
inline constexpr int kCommandBreak = 33;
inline constexpr int kCommandSel2 = 37;
inline constexpr int kCommandRoll = 39;
inline constexpr int kCommandSetname = 43;
inline constexpr int kCommandSubtitle = 44;
inline constexpr int kCommandViewer = 45;

}  // namespace tavrin
