#include "text/typing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "core/graphics/pixel_ops.h"
#include "core/script/arguments.h"
#include "core/script/system_vars.h"
#include "core/text/sjis.h"
#include "platform/platform.h"
#include "script/command_table.h"
#include "text/message_window.h"
#include "text/quick_button_bar.h"

namespace tavrin {
namespace {

// The flag that swaps the surname.
constexpr int kHetareFlag = 28;

constexpr int kWindowRubyBaseX = 51;
constexpr int kRubyPixelHeight = 10;
constexpr int kDarkenStep = 16;
constexpr int kDarkestLevel = 16;  // a script's larger levels darken no further

constexpr uint32_t kMarkWaitFilled = 0x81A5;  // ▼
constexpr uint32_t kMarkPageTurn = 0x81A4;    // ▽
constexpr uint32_t kMarkWaitGo = 0x81AC;      // 〓
constexpr uint32_t kDollar = 0x8190;          // ＄
constexpr uint32_t kFullWidthSpace = 0x8140;

// The effects of the interpreter's TagTable entries, in its order.
enum class Tag { Gra, Small, Large, Col, Wait, Voice, Clrb, Delay, Eval, String, Glossary, Go };
constexpr std::array<Tag, kTagCount> kTagEffects{Tag::Gra,  Tag::Small,  Tag::Large,    Tag::Col,
                                                 Tag::Wait, Tag::Voice,  Tag::Clrb,     Tag::Delay,
                                                 Tag::Eval, Tag::String, Tag::Glossary, Tag::Go};
// The named tags take their argument after a separator; the symbols right after themselves.
bool SymbolTag(Tag tag) {
    return tag == Tag::Eval || tag == Tag::String || tag == Tag::Glossary || tag == Tag::Go;
}

uint8_t At(std::string_view s, size_t i) {
    return i < s.size() ? static_cast<uint8_t>(s[i]) : 0;
}

uint32_t CodeOf(std::string_view bytes) {
    return bytes.size() >= 2 ? (uint32_t{At(bytes, 0)} << 8) | At(bytes, 1) : At(bytes, 0);
}

int64_t RowTop(TextContext& c, int row) {
    const PageLayout& l = LayoutFor(c.FullScreen());
    return l.top + int64_t{l.pitch} * row;
}

void LineDone(bool& needNextLine) {
    needNextLine = true;
}

// A wait line or wait mark: the mark, the auto-mode wait and the end of hurrying. What was
// typed since the last pause (all the rest of a page a click finished) is shown now, not when
// the first timer tick draws the mark.
void BeginWait(TextContext& c, WaitKindValue kind) {
    c.modes.WaitKind = kind;
    ComposeClickMark(c);
    c.timing.AutoCountdown = AutoWaitTicks(c.t.page.charactersOnPage, c.S(sv::kAutoLevel));
    c.t.FinishPage = false;
    c.services.Refresh();
}

void LogChar(TextContext& c, std::string_view bytes) {
    c.t.log.Append(bytes);
}

// The next character of the inserted text: two bytes when its first is a control byte or from
// 0x7F up, never past the text's end.
std::string_view NextInserted(TextContext& c) {
    std::string_view rest = std::string_view(c.t.InsertText).substr(c.t.insertPosition);
    const size_t n = TypedCharBytes(rest);
    c.t.insertPosition += n;
    return rest.substr(0, n);
}

void StartInsert(TextContext& c, std::string_view text) {
    c.t.InsertText.assign(text.substr(0, text.find('\0')));
    c.t.insertPosition = 0;
}

bool InsertPending(const TextContext& c) {
    return c.t.insertPosition < c.t.InsertText.size();
}

// Draws ruby text; returns the position after the closing '>' (or the line's end).
size_t TypeRuby(TextContext& c, std::string_view line, size_t pos) {
    TextPage& page = c.t.page;
    const bool full = c.FullScreen();
    if (!full && page.column == 0 && page.row == 0) {
        page.column = kIndentColumns;
        page.row = 1;
    }
    size_t p = pos + 1;
    int32_t n = ReadDecimalAt(line, p).value;
    if (n != 0) {
        p += n < 10 ? 2 : 3;
    } else {
        n = 1;
    }
    p = std::min(p, line.size());
    const size_t close = line.find('>', p);
    const std::string_view ruby =
        line.substr(p, close == std::string_view::npos ? line.npos : close - p);
    FontRasteriser& font = c.t.glyphs.rasteriser;
    font.SetFont(FontRequest{c.t.glyphs.MessageFont.face, kRubyPixelHeight, true, false});
    const int half = font.MeasureText(ruby) / 2;
    int64_t x = 0;
    int64_t y = 0;
    const int64_t row = page.row;
    const int64_t column = page.column;
    if (!full) {
        y = 428 + 40 * row;
        if (column == 0) {
            x = kWindowRubyBaseX + int64_t{n};
        } else if (column == kWrapColumn) {
            x = kWindowRubyBaseX + int64_t{n};
            y = 468 + 40 * row;
        } else {
            x = 23 + kCellWidth * column + n;
        }
    } else if (column >= kWrapColumn) {
        x = kTextOriginX + kCellWidth * int64_t{n} - half;
        y = 46 + 38 * row;
    } else {
        x = kTextOriginX + kCellWidth * (column + n) - half;
        y = 22 + 38 * row;
    }
    const auto clampInt = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, -(1 << 20), 1 << 20));
    };
    const TextQuality q =
        c.t.glyphs.settings.smoothed ? TextQuality::Smoothed : TextQuality::Aliased;
    const TextColour white{255, 255, 255};
    font.DrawText(c.frame, clampInt(x), clampInt(y), ruby, white, q);
    if (c.timing.HiddenText == kTextShown) {
        font.DrawText(c.paintBox, clampInt(x), clampInt(y), ruby, white, q);
        // The reading's extent depends on the font: the window looks at the whole screen.
        c.services.Drawn({0, 0, c.paintBox.Width(), c.paintBox.Height()});
    }
    font.SetFont(c.t.glyphs.MessageFont);
    return close == std::string_view::npos ? line.size() : close + 1;
}

enum class TagEnd { Continue, EndStep };

// Runs the tag at '[' and returns where typing goes on.
TagEnd TypeTag(TextContext& c, std::string_view line, size_t& pos) {
    const std::optional<int> index = FindTag(line.substr(pos + 1));
    std::optional<Tag> match;
    size_t argStart = line.size();
    if (index) {
        match = kTagEffects[static_cast<size_t>(*index)];
        const size_t nameLength = TagTable[static_cast<size_t>(*index)].size();
        argStart = std::min(line.size(), pos + 1 + nameLength + (SymbolTag(*match) ? 0 : 1));
    }
    const std::string_view arg = line.substr(argStart);
    const std::string_view untilClose = arg.substr(0, arg.find(']'));
    TextPage& page = c.t.page;
    if (match) {
        switch (*match) {
            case Tag::Gra:
                c.services.PictureCommand(untilClose);
                break;
            case Tag::Small:
                page.largeText = false;
                SetTextSize(c);
                break;
            case Tag::Large:
                page.largeText = true;
                SetTextSize(c);
                break;
            case Tag::Col:
                page.colourIndex = ReadDecimal(arg);
                break;
            case Tag::Wait: {
                if (!c.Skipping()) c.timing.WaitCountdown = ReadDecimal(arg);
                const size_t close = line.find(']', argStart);
                pos = close == std::string_view::npos ? line.size() : close + 1;
                return TagEnd::EndStep;
            }
            case Tag::Voice: {
                // The name ends at "]" like every tag's argument, or at the line's end.
                const std::string name(untilClose);
                c.services.PlayVoice(name);
                c.t.lastVoice = name;
                AddPageVoice(c.t.PageVoiceList, name);
                if (c.timing.HiddenText != kTextShown) {
                    c.timing.HiddenText = kTextHiddenVoiceStarted;
                    c.timing.VoiceWait = true;
                }
                break;
            }
            case Tag::Clrb:
                c.services.ClearCharacters(untilClose);
                break;
            case Tag::Delay:
                c.t.CharDelay = ReadDecimal(arg);
                break;
            case Tag::Eval:
                StartInsert(c, std::to_string(c.services.Evaluate(untilClose)));
                break;
            case Tag::String: {
                const int32_t n = ReadDecimal(arg);
                if (n >= 0 && n <= 9) StartInsert(c, c.vars.StringSlot(n));
                break;
            }
            case Tag::Glossary: {
                const int32_t n = ReadDecimal(arg);
                if (const GlossaryEntry* entry = GlossaryEntryFor(c.glossary, n)) {
                    StartInsert(c, entry->title);
                    page.colourIndex = 3;
                    // Registered when the word's first character is placed, so that the hot
                    // spot covers the word even when the row moves or indents under it.
                    if (!c.t.InsertText.empty()) c.t.pendingHotSpot = n;
                }
                break;
            }
            case Tag::Go:
                c.modes.WaitKind = kWaitSamePage;
                break;
        }
    }
    const size_t close = line.find(']', pos + 1);
    pos = close == std::string_view::npos ? line.size() : close + 1;
    return TagEnd::Continue;
}

// The marks drawn in the text but kept out of the text log, which holds only what is read:
// ◆ (a picture glyph), § and √.
constexpr uint32_t kUnloggedMarks[] = {0x819F, 0x8198, 0x81E3};

// How typing goes on after a piece of a line.
enum class Markup {
    None,   // pos holds a character to type
    Again,  // the markup is done: read on
    Stop,   // the step ends here
};

// The lines whose first byte gives them a kind of their own.

TypingOutcome EmptyLine(TextContext& c, bool& needNextLine) {
    c.t.page.row += 1;
    LineDone(needNextLine);
    return TypingOutcome::LineFinished;
}

// ">name": the speaker's name is typed next on the page's first row; a hidden speaker's voice
// plays with the window out of sight.
void StartSpeakerLine(TextContext& c, std::string_view line) {
    c.timing.HiddenText =
        IsHiddenSpeaker(c.glossary, c.S(sv::kDramaMode), line.substr(1)) ? kTextHidden : kTextShown;
    if (c.timing.HiddenText == kTextHidden && !c.FullScreen()) {
        ComposeWindow(c);
        PutOnPaintBox(c, c.scene, 0, 0);
        c.modes.MessageWindowState = kWindowOpen;
    }
    if (c.modes.MessageWindowState == kWindowClosed && !c.FullScreen() &&
        c.timing.HiddenText == kTextShown) {
        NewPage(c);
    }
    c.t.speakerLine = true;
}

// The wait lines: a backslash waits for a new page (the page goes into the history), "=" for the
// same page, "~" a new page keeping the voice, "+" a new page without the mark.
void WaitLine(TextContext& c, uint8_t kind) {
    TextState& t = c.t;
    if (kind == '=') {
        BeginWait(c, kWaitSamePage);
        return;
    }
    NewBacklogLine(t.log);
    if (kind == '\\') {
        BeginWait(c, kWaitNewPage);
        RecordPage(t.history, t.page, c.services.CurrentScene(), c.S(sv::kCharacterLayers),
                   c.S(sv::kFullScreenText), t.PageVoiceList);
    } else {
        BeginWait(c, kind == '~' ? kWaitNewPageKeepVoice : kWaitNewPageNoMark);
    }
}

// The line's kind by its first byte: the step's outcome when the line is done with, nothing when
// its text is typed next (from pos).
std::optional<TypingOutcome> TypeLineKind(TextContext& c, std::string_view line, size_t& pos,
                                          bool& needNextLine) {
    const uint8_t first = At(line, 0);
    switch (first) {
        case 0:
            return EmptyLine(c, needNextLine);
        case '>':
            StartSpeakerLine(c, line);
            pos = 1;
            return std::nullopt;
        case '\\':
        case '=':
        case '~':
        case '+':
            WaitLine(c, first);
            LineDone(needNextLine);
            pos = line.size();
            return TypingOutcome::EndStep;
        default:
            return std::nullopt;
    }
}

// The markup inside a line.

// "%n": a pause of n frame-loop rounds (10 without a number).
void TypePause(TextContext& c, std::string_view line, size_t& pos) {
    const DecimalRead read = ReadDecimalAt(line, pos + 1);
    int32_t n = read.value;
    pos += 1;
    if (n != 0) {
        pos += read.length;
    } else {
        n = 10;
    }
    if (!c.Skipping()) c.timing.WaitCountdown = n;
}

// The end of the text: the cursor goes to the next row and a speaker line ends.
void EndOfLine(TextContext& c) {
    NewBacklogLine(c.t.log);
    c.t.page.column = 0;
    c.t.page.row += 1;
    c.t.speakerLine = false;
}

// The marks that end a line: ▼ waits for a new page, 〓 for the same page, ▽ turns the page.
void TypeLineEndMark(TextContext& c, uint32_t mark) {
    if (mark == kMarkWaitGo) {
        BeginWait(c, kWaitSamePage);
        return;
    }
    NewBacklogLine(c.t.log);
    if (mark == kMarkWaitFilled) {
        BeginWait(c, kWaitNewPage);
    } else {
        NewPage(c);
    }
}

// "＄０".."＄９": inserts string slot d ("へたれ" for the surname slots while the flag is set).
void InsertStringSlot(TextContext& c, std::string_view line, size_t& pos) {
    const uint8_t lead = At(line, pos + 2);
    const uint8_t trail = At(line, pos + 3);
    if (lead == 0x82 && trail >= 0x4F && trail <= 0x58) {
        const int d = trail - 0x4F;
        if (d <= 1 && c.vars.F[kHetareFlag]) {
            StartInsert(c, Sjis("へたれ"));
        } else {
            StartInsert(c, c.vars.StringSlot(d));
        }
    }
    pos = std::min(line.size(), pos + 4);
}

// Goes on after a tag or ruby, unless the line has ended with it.
Markup AgainOrLineDone(std::string_view line, size_t pos, bool& needNextLine) {
    if (pos < line.size()) return Markup::Again;
    LineDone(needNextLine);
    return Markup::Stop;
}

// Runs the markup at pos, if any.
Markup TypeMarkup(TextContext& c, std::string_view line, size_t& pos, bool& needNextLine) {
    const uint8_t b = At(line, pos);
    const uint32_t w = (uint32_t{b} << 8) | At(line, pos + 1);
    switch (b) {
        case '%':
            TypePause(c, line, pos);
            return Markup::Stop;
        case '[':
            if (TypeTag(c, line, pos) == TagEnd::EndStep) return Markup::Stop;
            return AgainOrLineDone(line, pos, needNextLine);
        case '<':
            pos = TypeRuby(c, line, pos);
            return AgainOrLineDone(line, pos, needNextLine);
        case 0:
            EndOfLine(c);
            LineDone(needNextLine);
            return Markup::Stop;
        default:
            break;
    }
    if (w == kMarkWaitFilled || w == kMarkWaitGo || w == kMarkPageTurn) {
        TypeLineEndMark(c, w);
        LineDone(needNextLine);
        pos = line.size();
        return Markup::Stop;
    }
    if (w == kDollar) {
        InsertStringSlot(c, line, pos);
        return Markup::Again;
    }
    return Markup::None;
}

// The character at pos, taken from the line and logged.
std::string_view TakeLineChar(TextContext& c, std::string_view line, size_t& pos) {
    const std::string_view ch = line.substr(pos, TypedCharBytes(line.substr(pos)));
    pos += ch.size();
    const uint32_t code = CodeOf(ch);
    if (std::find(std::begin(kUnloggedMarks), std::end(kUnloggedMarks), code) ==
        std::end(kUnloggedMarks)) {
        LogChar(c, ch);
    }
    if (c.t.insertionEnded) {
        // Inserted text is followed by white text.
        c.t.insertionEnded = false;
        c.t.page.colourIndex = 0;
    }
    return ch;
}

// The next character of the inserted text, logged.
std::string_view TakeInsertedChar(TextContext& c) {
    const std::string_view ch = NextInserted(c);
    LogChar(c, ch);
    if (!InsertPending(c)) c.t.insertionEnded = true;
    return ch;
}

// After a character: whether the step ends here, pacing the typing. Speaker names and a delay
// of 0 type on, and so does a page being finished, the no-delay setting or skipping, unless auto
// mode is on.
bool PausesAfterChar(TextContext& c) {
    const TextState& t = c.t;
    if (t.speakerLine || t.CharDelay == 0) return false;
    const bool paced = !t.FinishPage && c.settings.Delay == 0 && !c.Skipping();
    if (!paced && c.S(sv::kAutoLevel) == 0) return false;
    c.services.ShowDrawn();
    c.timing.WaitCountdown = t.CharDelay == 1 ? 0 : t.CharDelay - 1;
    return true;
}

}  // namespace

void DrawCharToScreen(TextContext& c, int x, int y) {
    DrawChar(c.t.glyphs, c.frame, x, y);
    if (c.timing.HiddenText == kTextShown)
        CopyOntoPaintBox(c, c.frame, {x, y, kCellColumns, kCellRows});
}

void PutOnPaintBox(TextContext& c, const Surface& picture, int x, int y) {
    PutPicture(picture, c.paintBox, x, y);
    c.services.Drawn({x, y, picture.Width(), picture.Height()});
}

void CopyOntoPaintBox(TextContext& c, const Surface& from, const ScreenRect& area) {
    CopyRect(from, area.x, area.y, area.width, area.height, c.paintBox, area.x, area.y);
    c.services.Drawn(area);
}

void PutChar(TextContext& c, std::string_view bytes) {
    TextPage& page = c.t.page;
    const bool full = c.FullScreen();
    const uint32_t code = CodeOf(bytes);
    if (!full && c.modes.MessageWindowState == kWindowClosed && c.timing.HiddenText == kTextShown)
        NewPage(c);
    if (PlaceCursor(page, PlaceRules{!full, c.t.speakerLine}, code)) NewBacklogLine(c.t.log);
    StoreChar(page, bytes);
    if (c.t.pendingHotSpot >= 0) {
        RegisterHotSpot(c.glossary, kTextOriginX + kCellWidth * page.column,
                        static_cast<int>(std::min<int64_t>(RowTop(c, page.row), 1 << 20)),
                        kCellWidth * static_cast<int>(c.t.InsertText.size()), c.t.pendingHotSpot);
        c.t.pendingHotSpot = -1;
    }
    page.pageBlank = false;
    SetTextColour(c.t.glyphs, page.colourIndex);
    PrepareChar(c.t.glyphs, bytes);
    const int64_t x = kTextOriginX + int64_t{kCellWidth} * page.column;
    const int64_t y = RowTop(c, page.row);
    if (!(full && code == kFullWidthSpace) && x < (1 << 20) && y < (1 << 20)) {
        DrawCharToScreen(c, static_cast<int>(x), static_cast<int>(y));
    }
    AdvanceCursor(page, static_cast<int>(bytes.size()), !full);
}

void SetTextSize(TextContext& c) {
    int points = 18;
    if (c.FullScreen()) {
        points = 28;
    } else if (c.t.page.largeText) {
        points = 30;
    }
    c.t.glyphs.MessageFont.size = points;
    c.t.glyphs.MessageFont.sizeInPixels = false;
}

void NewPage(TextContext& c) {
    ForgetHotSpots(c.glossary);
    ClearTextPage(c.t.page);
    if (c.FullScreen()) {
        c.t.WindowKind = kFullScreenTextLayer;
        Darken(c.scene, c.frame,
               std::clamp(c.S(sv::kFullScreenDarken), 0, kDarkestLevel) * kDarkenStep);
        DrawQuickButtons(c, 0);
        PutOnPaintBox(c, c.frame, 0, 0);
    } else if (c.modes.MessageWindowState == kWindowClosed) {
        c.modes.MessageWindowState = kWindowOpen;
        ComposeWindow(c);
        PutOnPaintBox(c, c.frame, 0, 0);
        c.t.WindowKind = kMessageWindowLayer;
    } else if (c.modes.SkipState < kSkipFast) {
        PutPicture(c.t.window.WindowSurface, c.frame, 0, kWindowTop);
        c.t.WindowKind = kMessageWindowLayer;
        if (c.modes.MessageWindowState == kWindowOpen) {
            PutOnPaintBox(c, c.t.window.WindowSurface, 0, kWindowTop);
            DrawQuickButtons(c, 1);
        }
    }
    c.timing.HiddenText = kTextShown;
    SetTextSize(c);
}

void RedrawPage(TextContext& c) {
    if (c.t.page.pageBlank) return;
    const PageLayout& layout = LayoutFor(c.FullScreen());
    for (const PlacedChar& pc : PageCharacters(c.t.page, layout.rows)) {
        SetTextColour(c.t.glyphs, pc.colour);
        PrepareChar(c.t.glyphs, pc.bytes);
        DrawChar(c.t.glyphs, c.frame, kTextOriginX + kCellWidth * pc.column,
                 layout.top + pc.row * layout.pitch);
    }
}

TypingOutcome TypeLine(TextContext& c, std::string_view rawLine, int& position,
                       bool& needNextLine) {
    const std::string_view line = rawLine.substr(0, rawLine.find('\0'));
    size_t pos = static_cast<size_t>(std::clamp<int64_t>(position, 0, int64_t(line.size())));
    bool lineBegun = false;
    auto finish = [&](TypingOutcome outcome) {
        position = static_cast<int>(pos);
        return outcome;
    };
    for (;;) {
        // A line fetched while the previous line's last tag still inserts its text begins
        // only once that text is typed, whether it is typed a character per step or at once.
        if (pos == 0 && !lineBegun && !InsertPending(c)) {
            lineBegun = true;
            if (const auto done = TypeLineKind(c, line, pos, needNextLine)) return finish(*done);
        }
        std::string_view ch;
        if (InsertPending(c)) {
            ch = TakeInsertedChar(c);
        } else {
            const Markup markup = TypeMarkup(c, line, pos, needNextLine);
            if (markup == Markup::Stop) return finish(TypingOutcome::EndStep);
            if (markup == Markup::Again) continue;
            if (c.t.latinWordWrap) {
                const char previous =
                    pos > 0 && TypedCharBytes(line.substr(pos - 1)) == 1 ? line[pos - 1] : '\0';
                const LatinWrap wrap =
                    LatinWrapBefore(c.t.page, !c.FullScreen(), previous, line.substr(pos));
                if (wrap == LatinWrap::Drop) {
                    ++pos;
                    continue;
                }
                if (wrap == LatinWrap::NewRow) ForceRowEnd(c.t.page);
            }
            ch = TakeLineChar(c, line, pos);
        }
        PutChar(c, ch);
        if (PausesAfterChar(c)) return finish(TypingOutcome::EndStep);
    }
}

}  // namespace tavrin
