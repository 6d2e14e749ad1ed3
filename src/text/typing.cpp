#include "text/typing.h"
#include "script/arguments.h"
#include "script/system_vars.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "graphics/pixel_ops.h"
#include "platform/platform.h"
#include "script/command_table.h"
#include "text/sjis.h"

namespace tavrin {
namespace {

// The V variable that holds the in-story date, and the flag that swaps the surname.
constexpr int kDateV = 100;
constexpr int kHetareFlag = 28;

constexpr int kWindowRubyBaseX = 51;
constexpr int kRubyPixelHeight = 10;
constexpr int kDarkenStep = 16;
constexpr int kDarkestLevel = 16;  // a script's larger levels darken no further
constexpr int kModeTransition = 6;
constexpr int kFadeStepMs = 10;
constexpr int kFadeLevelPerStep = 8;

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

int32_t& S(TextContext& c, int n) {
    return c.vars.S[static_cast<size_t>(n)];
}
bool FullScreen(TextContext& c) {
    return S(c, sv::kFullScreenText) != 0;
}
bool Skipping(TextContext& c) {
    return c.modes.SkipState != kSkipOff;
}

uint8_t At(std::string_view s, size_t i) {
    return i < s.size() ? static_cast<uint8_t>(s[i]) : 0;
}

uint32_t CodeOf(std::string_view bytes) {
    return bytes.size() >= 2 ? (uint32_t{At(bytes, 0)} << 8) | At(bytes, 1) : At(bytes, 0);
}

int64_t RowTop(TextContext& c, int row) {
    const PageLayout& l = LayoutFor(FullScreen(c));
    return l.top + int64_t{l.pitch} * row;
}

// Copies a whole picture onto a surface at (x, y), clipped.
void PutPicture(const Surface& picture, Surface& to, int x, int y) {
    CopyRect(picture, 0, 0, picture.Width(), picture.Height(), to, x, y);
}

// The w x h area of from at (sx, sy) as a picture of its own.
void CopyOut(const Surface& from, int sx, int sy, int w, int h, Surface& to) {
    to.Resize(w, h);
    CopyRect(from, sx, sy, w, h, to, 0, 0);
}

void LineDone(bool& needNextLine) {
    needNextLine = true;
}

// A wait line or wait mark: the mark, the auto-mode wait and the end of hurrying.
void BeginWait(TextContext& c, WaitKindValue kind) {
    c.modes.WaitKind = kind;
    ComposeClickMark(c);
    c.timing.AutoCountdown = AutoWaitTicks(c.t.page.charactersOnPage, S(c, sv::kAutoLevel));
    c.t.FinishPage = false;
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
    const bool full = FullScreen(c);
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
    if (c.timing.HiddenText == 0)
        font.DrawText(c.paintBox, clampInt(x), clampInt(y), ruby, white, q);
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
                if (!Skipping(c)) c.timing.WaitCountdown = ReadDecimal(arg);
                const size_t close = line.find(']', argStart);
                pos = close == std::string_view::npos ? line.size() : close + 1;
                return TagEnd::EndStep;
            }
            case Tag::Voice: {
                const std::string name(arg);
                c.services.PlayVoice(name);
                c.t.lastVoice = name;
                AddPageVoice(c.t.PageVoiceList, name);
                if (c.timing.HiddenText != 0) {
                    c.timing.HiddenText = 2;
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

}  // namespace

void DrawCharToScreen(TextContext& c, int x, int y) {
    DrawChar(c.t.glyphs, c.frame, x, y);
    if (c.timing.HiddenText == 0)
        CopyRect(c.frame, x, y, kCellColumns, kCellRows, c.paintBox, x, y);
}

void PutChar(TextContext& c, std::string_view bytes) {
    TextPage& page = c.t.page;
    const bool full = FullScreen(c);
    const uint32_t code = CodeOf(bytes);
    if (!full && c.modes.MessageWindowState == kWindowClosed && c.timing.HiddenText == 0)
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
    if (FullScreen(c)) {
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
    if (FullScreen(c)) {
        c.t.WindowKind = 2;
        Darken(c.scene, c.frame,
               std::clamp(S(c, sv::kFullScreenDarken), 0, kDarkestLevel) * kDarkenStep);
        DrawQuickButtons(c, 0);
        PutPicture(c.frame, c.paintBox, 0, 0);
    } else if (c.modes.MessageWindowState == kWindowClosed) {
        c.modes.MessageWindowState = kWindowOpen;
        ComposeWindow(c);
        PutPicture(c.frame, c.paintBox, 0, 0);
        c.t.WindowKind = 1;
    } else if (c.modes.SkipState < kSkipFast) {
        PutPicture(c.t.window.WindowSurface, c.frame, 0, kWindowTop);
        c.t.WindowKind = 1;
        if (c.modes.MessageWindowState == kWindowOpen) {
            PutPicture(c.t.window.WindowSurface, c.paintBox, 0, kWindowTop);
            DrawQuickButtons(c, 1);
        }
    }
    c.timing.HiddenText = 0;
    SetTextSize(c);
}

void RedrawPage(TextContext& c) {
    if (c.t.page.pageBlank) return;
    const PageLayout& layout = LayoutFor(FullScreen(c));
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
    TextState& t = c.t;
    TextPage& page = t.page;
    size_t pos = static_cast<size_t>(std::clamp<int64_t>(position, 0, int64_t(line.size())));
    auto finish = [&](TypingOutcome outcome) {
        position = static_cast<int>(pos);
        return outcome;
    };
    if (pos == 0 && !InsertPending(c)) {
        const uint8_t first = At(line, 0);
        switch (first) {
            case 0:
                page.row += 1;
                LineDone(needNextLine);
                return finish(TypingOutcome::LineFinished);
            case '>': {
                const std::string_view speaker = line.substr(1);
                c.timing.HiddenText =
                    IsHiddenSpeaker(c.glossary, S(c, sv::kDramaMode), speaker) ? 1 : 0;
                if (c.timing.HiddenText == 1 && !FullScreen(c)) {
                    ComposeWindow(c);
                    PutPicture(c.scene, c.paintBox, 0, 0);
                    c.modes.MessageWindowState = kWindowOpen;
                }
                if (c.modes.MessageWindowState == kWindowClosed && !FullScreen(c) &&
                    c.timing.HiddenText == 0) {
                    NewPage(c);
                }
                t.speakerLine = true;
                pos = 1;
                break;
            }
            case '\\':
                NewBacklogLine(t.log);
                BeginWait(c, kWaitNewPage);
                RecordPage(t.history, page, c.services.CurrentScene(), S(c, sv::kCharacterLayers),
                           S(c, sv::kFullScreenText), t.PageVoiceList);
                LineDone(needNextLine);
                pos = line.size();
                return finish(TypingOutcome::EndStep);
            case '=':
                BeginWait(c, kWaitSamePage);
                LineDone(needNextLine);
                pos = line.size();
                return finish(TypingOutcome::EndStep);
            case '~':
            case '+':
                NewBacklogLine(t.log);
                BeginWait(c, first == '~' ? kWaitNewPageKeepVoice : kWaitNewPageNoMark);
                LineDone(needNextLine);
                pos = line.size();
                return finish(TypingOutcome::EndStep);
            default:
                break;
        }
    }
    for (;;) {
        std::string_view ch;
        if (InsertPending(c)) {
            ch = NextInserted(c);
            LogChar(c, ch);
            if (!InsertPending(c)) t.insertionEnded = true;
        } else {
            const uint8_t b = At(line, pos);
            const uint32_t w = (uint32_t{b} << 8) | At(line, pos + 1);
            if (b == '%') {
                const DecimalRead read = ReadDecimalAt(line, pos + 1);
                int32_t n = read.value;
                pos += 1;
                if (n != 0) {
                    pos += read.length;
                } else {
                    n = 10;
                }
                if (!Skipping(c)) c.timing.WaitCountdown = n;
                return finish(TypingOutcome::EndStep);
            }
            if (b == '[') {
                if (TypeTag(c, line, pos) == TagEnd::EndStep) return finish(TypingOutcome::EndStep);
                if (pos >= line.size()) {
                    LineDone(needNextLine);
                    return finish(TypingOutcome::EndStep);
                }
                continue;
            }
            if (b == '<') {
                pos = TypeRuby(c, line, pos);
                if (pos >= line.size()) {
                    LineDone(needNextLine);
                    return finish(TypingOutcome::EndStep);
                }
                continue;
            }
            if (b == 0) {
                NewBacklogLine(t.log);
                LineDone(needNextLine);
                page.column = 0;
                page.row += 1;
                t.speakerLine = false;
                return finish(TypingOutcome::EndStep);
            }
            if (w == kMarkWaitFilled || w == kMarkWaitGo) {
                if (w == kMarkWaitFilled) NewBacklogLine(t.log);
                BeginWait(c, w == kMarkWaitFilled ? kWaitNewPage : kWaitSamePage);
                LineDone(needNextLine);
                pos = line.size();
                return finish(TypingOutcome::EndStep);
            }
            if (w == kMarkPageTurn) {
                NewBacklogLine(t.log);
                NewPage(c);
                LineDone(needNextLine);
                pos = line.size();
                return finish(TypingOutcome::EndStep);
            }
            if (w == kDollar) {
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
                continue;
            }
            ch = line.substr(pos, TypedCharBytes(line.substr(pos)));
            pos += ch.size();
            const uint32_t code = CodeOf(ch);
            if (code != 0x819F && code != 0x8198 && code != 0x81E3) LogChar(c, ch);
            if (t.insertionEnded) {
                t.insertionEnded = false;
                page.colourIndex = 0;
            }
        }
        PutChar(c, ch);
        if (t.speakerLine) continue;
        if (t.CharDelay == 0) continue;
        const bool paced = !t.FinishPage && c.settings.Delay == 0 && !Skipping(c);
        if (paced || S(c, sv::kAutoLevel) != 0) {
            c.services.Refresh();
            c.timing.WaitCountdown = t.CharDelay == 1 ? 0 : t.CharDelay - 1;
            return finish(TypingOutcome::EndStep);
        }
    }
}

void ModeCommand(TextContext& c, int32_t n) {
    if (n == S(c, sv::kFullScreenText)) return;
    ClearTextPage(c.t.page);
    if (S(c, sv::kFullScreenText) == 0) {
        BuildWindowSurface(c);
        S(c, sv::kFullScreenText) = 1;
        c.t.WindowKind = 2;
    } else {
        S(c, sv::kFullScreenScroll) = 0;
        S(c, sv::kFullScreenText) = 0;
        c.t.WindowKind = 1;
    }
    c.services.RecomposeAndShow(kModeTransition);
}

void BuildWindowPlate(TextContext& c) {
    const SettingsMirror& s = c.settings;
    BuildWindowPlate(c.t.window.WindowPlate, s.TXBG_R, s.TXBG_G, s.TXBG_B, s.TXBG_A);
    c.t.window.cacheValid = false;
}

void BuildWindowSurface(TextContext& c) {
    WindowPictures& w = c.t.window;
    if (FullScreen(c)) {
        CopyOut(c.frame, kQuickStripX, kQuickStripY, kQuickStripWidth, kQuickStripHeight,
                c.t.quick.QuickButtonBackground);
        return;
    }
    if (w.cacheValid) {
        w.WindowSurface = w.WindowCache;
        DrawQuickButtons(c, 2);
        return;
    }
    BlendWindowOverScene(c.scene, w.WindowPlate, w.WindowSurface);
    CopyOut(w.WindowSurface, kQuickStripX, kQuickStripWindowY, kQuickStripWidth, kQuickStripHeight,
            c.t.quick.QuickButtonBackground);
    w.WindowCache = w.WindowSurface;
    DrawQuickButtons(c, 2);
    w.cacheValid = true;
}

void ComposeWindow(TextContext& c) {
    if (c.modes.MessageWindowState == kWindowOpen && !FullScreen(c)) {
        // The window is built when the scene changes; a page typed before any scene was shown
        // still needs one.
        if (!c.t.window.cacheValid) BuildWindowSurface(c);
        PutPicture(c.t.window.WindowSurface, c.frame, 0, kWindowTop);
        DrawQuickButtons(c, 0);
        RedrawPage(c);
    } else if (FullScreen(c)) {
        DrawQuickButtons(c, 0);
    }
    if (c.modes.ScreenMode == kScreenPlay && c.vars.V[kDateV] != 0 && !FullScreen(c) &&
        c.timing.HiddenText == 0) {
        ShowDate(c);
    }
}

void DrawWindowOntoFrame(TextContext& c) {
    PutPicture(c.t.window.WindowSurface, c.frame, 0, kWindowTop);
    DrawQuickButtons(c, 0);
    RedrawPage(c);
}

void OpenWindow(TextContext& c) {
    if (c.modes.MessageWindowState != kWindowClosed) return;
    c.modes.MessageWindowState = kWindowOpen;
    ComposeWindow(c);
}

void CloseWindow(TextContext& c) {
    TextPage& page = c.t.page;
    page.largeText = false;
    page.colourIndex = 0;
    page.column = 0;
    page.row = 0;
    c.t.WindowKind = 0;
    if (c.modes.MessageWindowState == kWindowClosed) return;
    uint32_t base = c.services.Now();
    if (!Skipping(c)) {
        c.modes.ModalBusy = true;
        c.modes.EffectRunning = true;
        c.modes.AbortRequest = kAbortNone;
        int level = 0;
        Surface shown(c.frame.Width(), c.frame.Height());
        while (level < 256) {
            BlendFramesInto(c.scene, c.frame, level, shown);
            PutPicture(shown, c.paintBox, 0, 0);
            c.services.Refresh();
            if (c.modes.AbortRequest != kAbortNone || c.services.AbortRequested()) break;
            c.services.WaitUntil(base + kFadeStepMs);
            const uint32_t now = c.services.Now();
            const uint32_t periods = std::max<uint32_t>(1, (now - base) / kFadeStepMs);
            base += periods * kFadeStepMs;
            level += kFadeLevelPerStep * static_cast<int>(std::min<uint32_t>(periods, 64));
        }
        c.modes.ModalBusy = false;
        c.modes.EffectRunning = false;
    }
    PutPicture(c.scene, c.paintBox, 0, 0);
    PutPicture(c.scene, c.frame, 0, 0);
    c.services.Refresh();
    c.modes.MessageWindowState = kWindowClosed;
    page.pageBlank = true;
}

void TwSetCommand(TextContext& c, int32_t n) {
    c.modes.MessageWindowState = n != 0 ? kWindowOpen : kWindowClosed;
}

void ComposeClickMark(TextContext& c) {
    ComposeClickWaitFrames(c.frame, c.t.window.clickMark, FullScreen(c),
                           c.t.window.ClickWaitFrames);
    c.t.window.framesComposed = !c.t.window.clickMark.Empty();
}

void DrawClickWaitFrame(TextContext& c, int frame) {
    if (c.timing.HiddenText != 0 || !c.t.window.framesComposed) return;
    const bool full = FullScreen(c);
    const int x = full ? kFullScreenClickMarkX : kClickMarkX;
    const int y = full ? kFullScreenClickMarkY : kClickMarkY;
    const int f = ((frame % kClickMarkFrames) + kClickMarkFrames) % kClickMarkFrames;
    Surface one;
    CopyOut(c.t.window.ClickWaitFrames, kClickMarkWidth * f, 0, kClickMarkWidth, kClickMarkHeight,
            one);
    PutPicture(one, c.paintBox, x, y);
}

void HideWindow(TextContext& c) {
    // The frame, not the paint box: a glossary pop-up or a hover highlight on the paint box
    // must not come back with the window.
    c.t.hiddenWindowCopy = c.frame;
    PutPicture(c.scene, c.paintBox, 0, 0);
    c.modes.ScreenMode = kScreenWindowHidden;
}

void RestoreHiddenWindow(TextContext& c) {
    if (!c.t.hiddenWindowCopy.Empty()) PutPicture(c.t.hiddenWindowCopy, c.paintBox, 0, 0);
    c.t.hiddenWindowCopy.Clear();
    c.modes.ScreenMode = kScreenPlay;
}

void DrawQuickButtons(TextContext& c, int target) {
    if (c.modes.ScreenMode != kScreenPlay || c.modes.EffectRunning) return;
    // A game without the strip's picture has no quick buttons; drawing its empty background
    // would leave a black bar on the screen.
    if (c.t.quick.sheet.Empty()) return;
    std::array<int, kQuickButtonCount> states{};
    for (int i = 0; i < kQuickButtonCount; ++i) {
        states[static_cast<size_t>(i)] = S(c, sv::kQuickSkip + i);
    }
    QuickButtons& q = c.t.quick;
    ComposeQuickButtonStrip(q.sheet, q.QuickButtonBackground, states, S(c, sv::kAutoLevel),
                            q.strip);
    if (target == 0 || target == 1) PutPicture(q.strip, c.frame, kQuickStripX, kQuickStripY);
    if (target == 1 && c.timing.HiddenText == 0) {
        PutPicture(q.strip, c.paintBox, kQuickStripX, kQuickStripY);
    }
    if (target == 1 || target == 2) {
        PutPicture(q.strip, c.t.window.WindowSurface, kQuickStripX, kQuickStripWindowY);
        PutPicture(q.strip, c.t.window.WindowCache, kQuickStripX, kQuickStripWindowY);
    }
}

void QuickButtonHover(TextContext& c, int x, int y, uint32_t shift, bool seenBlocksSkip,
                      bool replaying) {
    if (c.modes.SaveLoadScreen != kSaveLoadClosed || c.modes.ScreenMode != kScreenPlay) return;
    if (c.modes.MessageWindowState == kWindowClosed && !FullScreen(c)) return;
    int type = QuickButtonAt(x, y);
    if (type == 1 && seenBlocksSkip) type = 0;
    if (x >= 3 && x < 141 && y >= 3 && y < 52) type = kDateAreaType;
    const int32_t lock = S(c, sv::kSaveLoadAvailability);
    if (lock == 1 && type == 4) type = 0;
    if (lock == 2 && (type == 4 || type == 5)) type = 0;
    if (lock == 3 && !replaying) return;
    if (replaying && (type == 4 || type == 5)) type = 0;
    const uint32_t mods = shift & (kShiftKey | kControlKey | kAltKey);
    const bool plain = mods == 0;
    const bool single = mods == kShiftKey || mods == kAltKey;
    if ((plain || single) && type != c.t.quick.HoveredButton) {
        for (int i = 0; i < kQuickButtonCount; ++i) {
            if (S(c, sv::kQuickSkip + i) == 2) S(c, sv::kQuickSkip + i) = 0;
        }
        const bool mayHover = plain || type == 1 || type == 2 || type == 4 || type == 6;
        if (type >= 1 && type <= kQuickButtonCount && mayHover &&
            S(c, sv::kQuickSkip + type - 1) != 1) {
            S(c, sv::kQuickSkip + type - 1) = 2;
        }
        DrawQuickButtons(c, 1);
    }
    c.t.quick.HoveredButton = type;
}

QuickAction QuickButtonPress(TextContext& c, bool duringChoice) {
    int& hovered = c.t.quick.HoveredButton;
    const int type = hovered;
    switch (type) {
        case 1:
            S(c, sv::kQuickSkip + 1) = 0;
            if (Skipping(c)) {
                S(c, sv::kQuickSkip) = 0;
                c.modes.SkipState = kSkipOff;
            } else {
                S(c, sv::kQuickSkip) = 1;
                c.modes.SkipState = SkipStateFromSetting(c.settings.SkipMode);
            }
            DrawQuickButtons(c, 1);
            hovered = 0;
            return QuickAction::Handled;
        case 2:
            if (S(c, sv::kAutoLevel) == 0) {
                S(c, sv::kQuickSkip + 1) = 1;
                if (S(c, sv::kLastAutoLevel) < 1 || S(c, sv::kLastAutoLevel) > 10) {
                    S(c, sv::kLastAutoLevel) = 3;
                }
                S(c, sv::kAutoLevel) = S(c, sv::kLastAutoLevel);
            } else {
                S(c, sv::kQuickSkip + 1) = 0;
                S(c, sv::kLastAutoLevel) = S(c, sv::kAutoLevel);
                S(c, sv::kAutoLevel) = 0;
            }
            S(c, sv::kQuickSkip) = 0;
            DrawQuickButtons(c, 1);
            hovered = 0;
            return QuickAction::Handled;
        case 4:
            hovered = 0;
            return QuickAction::QuickSave;
        case 5:
            hovered = 0;
            return QuickAction::QuickLoad;
        case 6:
            hovered = 0;
            return QuickAction::OpenBacklog;
        case kDateAreaType:
            return QuickAction::Handled;
        case 3:
            if (duringChoice) return QuickAction::None;
            hovered = 0;
            return QuickAction::HideWindow;
        case 7:
            if (duringChoice) return QuickAction::None;
            hovered = 0;
            return QuickAction::Handled;
        default:
            return QuickAction::None;
    }
}

void GlossaryPointerMove(TextContext& c, int x, int y) {
    Glossary& g = c.glossary;
    const int hit = FindHotSpot(g, x, y);
    const Surface& tips = g.tips;
    const int w = tips.Width();
    const int h = tips.Height() / 2;
    auto restore = [&]() {
        if (g.shownPopup == 0) return;
        const GlossaryHotSpot& shown = g.hotSpots[static_cast<size_t>(g.shownPopup - 1)];
        const PopupOrigin at = GlossaryPopupOrigin(shown.x, shown.y, w, h);
        CopyRect(c.frame, at.x, at.y, w, h, c.paintBox, at.x, at.y);
        g.shownPopup = 0;
    };
    if (hit < 0) {
        restore();
        return;
    }
    if (g.shownPopup == hit + 1) return;
    restore();
    const GlossaryHotSpot& spot = g.hotSpots[static_cast<size_t>(hit)];
    const PopupOrigin at = GlossaryPopupOrigin(spot.x, spot.y, w, h);
    const int px = at.x;
    const int py = at.y;
    CopyOut(c.frame, px, py, w, h, g.popup);
    for (int r = 0; r < h; ++r) {
        MaskBlend(g.popup.Row(r), tips.Row(r), w, tips.Row(h + r), g.popup.Row(r));
    }
    if (const GlossaryEntry* entry = GlossaryEntryFor(g, spot.entry)) {
        FontRasteriser& font = c.t.glyphs.rasteriser;
        font.SetFont(FontRequest{Sjis("ＭＳ ゴシック"), 12, true, false});
        int k = 0;
        for (const std::string& piece : DescriptionPieces(entry->description)) {
            font.DrawText(g.popup, 18, 14 + 13 * k++, piece, TextColour{0, 0, 0});
        }
        font.SetFont(c.t.glyphs.MessageFont);
    }
    PutPicture(g.popup, c.paintBox, px, py);
    g.shownPopup = hit + 1;
}

void HideGlossaryPopup(TextContext& c) {
    Glossary& g = c.glossary;
    if (g.shownPopup == 0) return;
    const GlossaryHotSpot& shown = g.hotSpots[static_cast<size_t>(g.shownPopup - 1)];
    CopyRect(c.frame, shown.x + 20, shown.y - 180, g.tips.Width(), g.tips.Height() / 2, c.paintBox,
             shown.x + 20, shown.y - 180);
    g.shownPopup = 0;
}

void ShowDate(TextContext& c) {
    if (S(c, sv::kDateShown) == 0 || c.vars.V[kDateV] == 0) return;
    DrawTextLine(c.t.glyphs, DateText(c.vars.V[kDateV]), 12, 0, c.frame, 12);
}

}  // namespace tavrin
