/*
 * Parses a roll script into one RollItem per line: a line starting with '*' or '@' is a command
 * whose upper-cased keyword picks how its argument is read; any other line, empty ones included,
 * is kept as text.
 */
#include "core/extras/roll_script.h"

#include <algorithm>

#include "core/script/arguments.h"

namespace tavrin {
namespace {

// Any other byte, a comma included, stays part of the keyword.
bool EndsKeyword(char c) {
    return c == '\t' || c == ' ' || c == '\r' || c == '\0';
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Exact match; an unlisted keyword is Other, whose argument is not read.
RollOp OpOf(std::string_view keyword) {
    struct Entry {
        std::string_view keyword;
        RollOp op;
    };
    static constexpr Entry kOps[] = {
        {"MUSIC", RollOp::Music}, {"GRA", RollOp::Gra},       {"WIN", RollOp::Win},
        {"PUT", RollOp::Put},     {"ERA", RollOp::Era},       {"RESET", RollOp::Reset},
        {"WAIT", RollOp::Wait},   {"CENTER", RollOp::Center}, {"HOOK", RollOp::Hook},
    };
    for (const Entry& e : kOps)
        if (e.keyword == keyword) return e.op;
    return RollOp::Other;
}

void ReadPicture(std::string_view argument, RollItem& item) {
    size_t end = 0;
    // "title,3" gives TITLE and 3; "title 3" gives TITLE and 1, as only a comma right after the
    // name brings a count.
    while (end < argument.size() && end < kRollPictureNameMax) {
        const char c = argument[end];
        if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\0') break;
        item.text.push_back(Upper(c));
        ++end;
    }
    item.n = 1;
    if (end < argument.size() && argument[end] == ',')
        item.n = ReadDecimal(argument.substr(end + 1));
}

// The four numbers of WIN, each after the next comma from where the last was read.
void ReadBox(std::string_view argument, RollItem& item) {
    size_t at = 0;
    for (size_t i = 0; i < item.box.size(); ++i) {
        if (i > 0) {
            const size_t c = argument.find(',', at);
            // With a comma missing, at stays put and the next number is read from the same text as
            // the last.
            if (c != std::string_view::npos) at = c + 1;
        }
        item.box[i] = ReadDecimal(argument.substr(std::min(at, argument.size())));
    }
}

void ReadCenter(std::string_view argument, RollItem& item) {
    item.align = RollAlign::Left;
    item.verticalCentre = false;
    // Later letters win for alignment: "xr" gives Right; "yx" centres both ways.
    for (char c : argument) {
        if (c == 'x' || c == 'X') item.align = RollAlign::Centre;
        if (c == 'r' || c == 'R') item.align = RollAlign::Right;
        if (c == 'y' || c == 'Y') item.verticalCentre = true;
    }
}

}  // namespace

RollItem ReadRollLine(std::string_view line) {
    RollItem item;
    if (line.empty() || (line[0] != '*' && line[0] != '@')) {
        item.op = RollOp::Text;
        item.text = std::string(line);
        return item;
    }
    std::string keyword;
    size_t at = 1;
    // A keyword longer than kRollKeywordMax is cut, and its remaining bytes start the argument.
    while (at < line.size() && keyword.size() < kRollKeywordMax && !EndsKeyword(line[at]))
        keyword.push_back(Upper(line[at++]));
    // The argument starts after the byte that ended the keyword.
    if (at < line.size() && EndsKeyword(line[at])) ++at;
    const std::string_view argument = line.substr(std::min(at, line.size()));
    item.op = OpOf(keyword);
    switch (item.op) {
        case RollOp::Music:
        case RollOp::Put:
        case RollOp::Era:
        case RollOp::Wait:
            item.n = ReadDecimal(argument);
            break;
        case RollOp::Gra:
            ReadPicture(argument, item);
            break;
        case RollOp::Win:
            ReadBox(argument, item);
            break;
        case RollOp::Center:
            ReadCenter(argument, item);
            break;
        default:
            break;
    }
    return item;
}

std::vector<RollItem> ReadRollScript(ScriptBytes script) {
    std::vector<RollItem> items;
    size_t pos = 0;
    while (pos < script.size()) {
        const std::string_view line = LineAt(script, static_cast<int>(pos));
        items.push_back(ReadRollLine(line));
        // Steps past the line and the one byte that ended it.
        pos += line.size() + 1;
    }
    return items;
}

}  // namespace tavrin
