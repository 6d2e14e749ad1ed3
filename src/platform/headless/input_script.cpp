/*
 * Parses the text input script into timed InputEvents for the headless platform. ParseInputScript
 * reads line by line and skips blank and '#' lines. Each line takes an @time word and an event
 * word looked up in kEvents, and ParseArguments fills in that kind's fields. The first bad line
 * ends the parse with an error naming it, and the events are then stably sorted by time. EventWord
 * maps a kind back to its word through the same table.
 */
#include "platform/headless/input_script.h"

#include <algorithm>
#include <charconv>

namespace tavrin {
namespace {

// Splits on runs of spaces and tabs, so leading, trailing or repeated blanks never produce an
// empty word.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

template <class T>
bool ParseNumber(std::string_view text, T& value) {
    // The whole text must be the number: "12x", an empty word and a leading '+' fail, and for an
    // unsigned T so does "-5".
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseButton(std::string_view name, MouseButton& button) {
    if (name == "left")
        button = MouseButton::Left;
    else if (name == "right")
        button = MouseButton::Right;
    else if (name == "middle")
        button = MouseButton::Middle;
    else
        return false;
    return true;
}

struct EventSyntax {
    std::string_view word;
    InputEvent::Kind kind;
};

// One table serves parsing (word to kind) and EventWord (kind to word).
constexpr EventSyntax kEvents[] = {
    {"click", InputEvent::Kind::Click},
    {"down", InputEvent::Kind::Down},
    {"up", InputEvent::Kind::Up},
    {"move", InputEvent::Kind::Move},
    {"wheel", InputEvent::Kind::Wheel},
    {"key", InputEvent::Kind::Key},
    {"keydown", InputEvent::Kind::KeyDown},
    {"keyup", InputEvent::Kind::KeyUp},
    {"toolbar", InputEvent::Kind::Toolbar},
    {"toolbar-track", InputEvent::Kind::ToolbarTrack},
    {"answer", InputEvent::Kind::Answer},
    {"dialog", InputEvent::Kind::Dialog},
    {"screenshot", InputEvent::Kind::Screenshot},
    {"state", InputEvent::Kind::State},
    {"close", InputEvent::Kind::Close},
    {"focus", InputEvent::Kind::Focus},
    {"menu", InputEvent::Kind::Menu},
};

// Fills the event's arguments from words[2..]; the text of the error otherwise.
std::string ParseArguments(InputEvent& ev, const std::vector<std::string_view>& w) {
    // n counts the words after the time and the event word; the caller has already required both,
    // so the subtraction does not wrap.
    const size_t n = w.size() - 2;
    auto arg = [&](size_t i) { return w[i + 2]; };
    using K = InputEvent::Kind;
    switch (ev.kind) {
        case K::Click:
        case K::Down:
        case K::Up: {
            // Only click may leave out its button and takes two or three arguments; down and up
            // need exactly three. Without a button word, ev.button keeps the freshly constructed
            // InputEvent's value.
            const bool buttonOptional = ev.kind == K::Click;
            if (n < 2 || n > 3 || (!buttonOptional && n != 3)) return "expects X Y BUTTON";
            if (!ParseNumber(arg(0), ev.x) || !ParseNumber(arg(1), ev.y)) return "bad coordinates";
            if (n == 3 && !ParseButton(arg(2), ev.button)) return "button is left, right or middle";
            return {};
        }
        case K::Move:
            if (n != 2 || !ParseNumber(arg(0), ev.x) || !ParseNumber(arg(1), ev.y)) {
                return "expects X Y";
            }
            return {};
        case K::Wheel:
            if (n != 1 || !ParseNumber(arg(0), ev.delta)) return "expects DELTA";
            return {};
        case K::Key:
        case K::KeyDown:
        case K::KeyUp:
            if (n != 1 || !ParseKeyName(arg(0), ev.key)) {
                return "expects a key: Return, Escape, space, BackSpace, Left, Right, Up, Down, "
                       "Shift, Control, F2, F10, F11, PageUp, PageDown, Home, End or c";
            }
            return {};
        case K::Toolbar:
        case K::Menu:
        case K::Screenshot:
        case K::State:
            if (n != 1) return "expects one name";
            ev.name = std::string(arg(0));
            return {};
        case K::ToolbarTrack:
            if (n != 2 || !ParseNumber(arg(1), ev.position)) return "expects NAME POSITION";
            ev.name = std::string(arg(0));
            return {};
        case K::Answer:
            if (n != 1 || (arg(0) != "ok" && arg(0) != "cancel")) return "expects ok or cancel";
            ev.answer = arg(0) == "ok" ? MessageBoxResult::Ok : MessageBoxResult::Cancel;
            return {};
        case K::Dialog:
            // The last word must be the action, and it is also kept as the final entry of fields;
            // every word between the name and the action must contain '='. "@500 dialog Options
            // volume=3 ok" gives name Options and fields volume=3 and ok.
            if (n < 2 || (arg(n - 1) != "ok" && arg(n - 1) != "cancel" && arg(n - 1) != "open")) {
                return "expects NAME FIELD=VALUE ... ok|cancel|open";
            }
            ev.name = std::string(arg(0));
            for (size_t i = 1; i < n; ++i) {
                if (i + 1 < n && arg(i).find('=') == std::string_view::npos) {
                    return "dialog fields are FIELD=VALUE";
                }
                ev.fields.emplace_back(arg(i));
            }
            return {};
        case K::Close:
            if (n != 0) return "takes no arguments";
            return {};
        case K::Focus:
            if (n != 1 || (arg(0) != "in" && arg(0) != "out")) return "expects in or out";
            ev.position = arg(0) == "in" ? 1 : 0;
            return {};
    }
    return "unknown event";
}

}  // namespace

// Returns the first matching word, or an empty view for a kind not in kEvents.
std::string_view EventWord(InputEvent::Kind kind) {
    for (const EventSyntax& s : kEvents) {
        if (s.kind == kind) return s.word;
    }
    return {};
}

// Names match exactly and case-sensitively, so "return" and "C" fail.
bool ParseKeyName(std::string_view name, Key& key) {
    static constexpr std::pair<std::string_view, Key> kKeys[] = {
        {"Return", Key::Return},
        {"Escape", Key::Escape},
        {"space", Key::Space},
        {"BackSpace", Key::BackSpace},
        {"Left", Key::Left},
        {"Right", Key::Right},
        {"Up", Key::Up},
        {"Down", Key::Down},
        {"Shift", Key::Shift},
        {"Control", Key::Control},
        {"F2", Key::F2},
        {"F5", Key::F5},
        {"F9", Key::F9},
        {"F10", Key::F10},
        {"F11", Key::F11},
        {"PageUp", Key::PageUp},
        {"PageDown", Key::PageDown},
        {"Home", Key::Home},
        {"End", Key::End},
        {"c", Key::C},
    };
    for (const auto& [n, k] : kKeys) {
        if (n == name) {
            key = k;
            return true;
        }
    }
    return false;
}

Result<std::vector<InputEvent>> ParseInputScript(std::string_view text) {
    std::vector<InputEvent> events;
    int lineNumber = 0;
    while (!text.empty()) {
        // A last line with no newline gives npos, so remove_prefix empties the text and the loop
        // ends after it.
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Every line is counted, blank and comment lines included, starting at 1, so errors point
        // at the file's own line.
        ++lineNumber;
        // Strips one trailing carriage return so CRLF files parse the same way.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto words = SplitWords(line);
        // A first word starting with '#' makes the line a comment, the "# expect" lines included;
        // SplitWords never yields an empty word for front() to read.
        if (words.empty() || words[0].front() == '#') continue;
        auto fail = [&](std::string_view why) {
            return Error{"line " + std::to_string(lineNumber) + ": " + std::string(why)};
        };
        InputEvent ev;
        ev.line = lineNumber;
        // "@1500" sets time 1500, while "@" alone or "@1.5" fails.
        if (words[0].size() < 2 || words[0][0] != '@' ||
            !ParseNumber(words[0].substr(1), ev.time)) {
            return fail("expected @<virtual ms> at the start");
        }
        if (words.size() < 2) return fail("expected an event after the time");
        const auto* syntax = std::find_if(std::begin(kEvents), std::end(kEvents),
                                          [&](const EventSyntax& s) { return s.word == words[1]; });
        if (syntax == std::end(kEvents))
            return fail("unknown event \"" + std::string(words[1]) + "\"");
        ev.kind = syntax->kind;
        if (std::string why = ParseArguments(ev, words); !why.empty()) {
            return fail(std::string(words[1]) + " " + why);
        }
        events.push_back(std::move(ev));
    }
    // The sort is stable, so events with the same time keep their file order: "@100 down" on an
    // earlier line than "@100 up" is still delivered first.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    return events;
}

}  // namespace tavrin
