#pragma once

// The script checker: reads every script of a game the way the engine reads it (its command
// table, line model, side-script readers and text layout) and reports what a player would meet
// as a silent fault: unknown commands, jumps that go nowhere, names of scripts, pictures,
// sounds and other entries that no archive holds, pages that run off their text layer, bytes
// that are no code page 932 character, unbalanced blocks and side scripts that do not read.
// It is pure: archives and files in, findings out; no engine context, no platform.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/result.h"
#include "core/resources/archive.h"

namespace tavrin {

enum class FindingKind {
    UnknownCommand,
    MissingLabel,        // "go", "if", "call"/"chain" with ":label"
    MissingBlock,        // "switch" NAME without its "{:NAME" blocks, "cjmp" without a group
    MissingScript,       // "call", "chain", and the side scripts that commands read
    MissingPicture,      // including a character's mask
    MissingSound,        // "se ", "seloop "
    MissingVoice,        // "voice", the voice tag
    MissingMusic,        // "music " n: no track M<n>
    MissingAnimation,    // "anim"
    MissingMovie,        // "movie ": no such file beside the archives
    MissingMap,          // "clickmap " NAME not defined in "map"
    MissingEffect,       // "effect" NAME not defined in "effect"
    MissingGlossary,     // the glossary tag with a number "tips" does not define
    PageOverflow,        // text below the last row of its layer
    NotCodePage932,      // bytes that form no code page 932 character
    UnbalancedBlock,     // "{" groups without "}", "}" without "{", named blocks without an end
    SideScript,          // a side script whose lines do not read
    MissingArgument,     // a command without an argument it needs
    ExtraArgument,       // arguments the command does not read, or reads only the last of
    BadArgument,         // not a number, outside its range, or text where a field has none
    BadExpression,       // an expression, condition or assignment the engine reads as 0 or skips
    UnclosedCondition,   // "*if" without its condition in brackets
    DuplicateLabel,      // a second ":label" of the same name: jumps go to the first
    UnclosedTag,         // "[col 8" without its "]"
    UnknownTag,          // "[xyz]": the engine skips it and what it holds
    VoiceBeforeSpeaker,  // "*voice" before the speaker line of a drama-mode speaker
};

// The short name printed with each finding ("missing-label").
std::string_view FindingKindName(FindingKind kind);

struct Finding {
    std::string script;  // as stored in the archive, UTF-8
    int line = 0;        // 1-based
    FindingKind kind = FindingKind::UnknownCommand;
    std::string message;  // UTF-8
};

// "script:line: kind: message", like a compiler.
std::string FormatFinding(const Finding& f);

// Findings in the order they are printed: by script, line, kind and message, so that two runs
// over the same game print the same lines and a CI can compare them.
void SortFindings(std::vector<Finding>& findings);

// The one known name closest to a written one, for "did you mean": within a third of its
// length in edits (at least one), case ignored, and strictly closer than any other.
std::optional<std::string> ClosestName(std::string_view written,
                                       const std::vector<std::string>& known);

struct CheckedScript {
    std::string name;  // Shift-JIS, as stored
    Bytes text;        // restored bytes: NUL-terminated Shift-JIS lines
};

// A game as the checker sees it: its scripts, and the indexes its other names are looked up in.
struct GameUnderCheck {
    std::vector<CheckedScript> scripts;  // every script, the copy the engine would load
    Archives archives;
    std::filesystem::path gameDir;  // movies are files beside the archives
};

// Reads the indexes and every script entry of the game in dir. An error when there is no
// script archive or a script entry cannot be read.
Result<GameUnderCheck> ReadGameForCheck(const std::filesystem::path& dir);

// Replaces (or adds) scripts from a folder of UTF-8 sources ("name.txt"); a source that code
// page 932 cannot hold is a finding of its own, and that script keeps its archived copy.
std::vector<Finding> OverlayScriptSources(GameUnderCheck& game, const std::filesystem::path& dir);

struct CheckOptions {
    std::string surname;         // Shift-JIS: what "$0" and "$1" type; empty means the default name
    bool latinWordWrap = false;  // lay pages out as the engine does with a translation in use
};

// Every finding, sorted as SortFindings does.
std::vector<Finding> CheckGame(const GameUnderCheck& game, const CheckOptions& options = {});

}  // namespace tavrin
