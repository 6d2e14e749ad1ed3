/*
 * Plays the "sroll" roll: ScrollRollLines takes the lines of the aux script, and ScrollRoll draws
 * them once in white into a picture 24 rows per line. It then shows a 560-row window of that
 * picture, moving down it a row per 30 ms period until it reaches the end, a stop request or a
 * closed window. StopScrollRoll and ScrollRollClick only set the flag that the loop reads after
 * each frame.
 */
#include "graphics/scroll_roll.h"

#include <algorithm>

#include "core/graphics/pixel_ops.h"
#include "core/text/font_rasteriser.h"
#include "core/text/sjis.h"
#include "screens/toolbar.h"
#include "script/script_loader.h"
#include "shell/engine.h"
#include "shell/pacing.h"
#include "sound/channels.h"

namespace tavrin {
namespace {

constexpr int kFontPixels = 20;
constexpr int kStepMs = 30;
// The flag a script sets to let a click end the roll.
constexpr int kScrollRollStopFlag = 999;

// The roll picture's rows v.. in the window; rows outside the picture show black.
void ShowWindow(TForm1& e, const Surface& picture, int v) {
    Surface& screen = e.platform.PaintBox();
    FillRect(screen, kScrollRollLeft, kScrollRollTop, kScrollRollWidth, kScrollRollWindowHeight, 0,
             0, 0);
    CopyRect(picture, 0, v, kScrollRollWidth, kScrollRollWindowHeight, screen, kScrollRollLeft,
             kScrollRollTop);
    e.platform.Refresh();
}

}  // namespace

std::vector<std::string_view> ScrollRollLines(ScriptBytes script) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < script.size()) {
        // pos steps over each line and its terminator; a last line without a terminator still ends
        // the loop, since pos then passes the size.
        const std::string_view line = LineAt(script, static_cast<int>(pos));
        if (line == "}") break;
        lines.push_back(line);
        pos += line.size() + 1;
    }
    return lines;
}

void ScrollRoll(TForm1& e) {
    HeldFlag::Scope lock(e.system.ToolbarLock);
    RefreshToolbar(e);
    e.scrollRoll.stop = false;
    e.modes.ScreenMode = kScreenScrollRoll;

    std::vector<std::string_view> lines;
    if (LoadScript(e, "sroll", ScriptTarget::Aux)) lines = ScrollRollLines(e.script.Aux());
    // At most 65536 lines, so the picture's height of 24 rows per line stays within int.
    const int count = static_cast<int>(std::min<size_t>(lines.size(), 1 << 16));
    Surface picture(kScrollRollWidth, kScrollRollLineHeight * count);
    {
        FontRasteriser font;
        FontRequest r;
        r.face = Sjis("ＭＳ ゴシック");
        r.size = kFontPixels;
        r.sizeInPixels = true;
        font.SetFont(r);
        for (int i = 0; i < count; ++i)
            font.DrawText(picture, 0, kScrollRollLineHeight * i, lines[static_cast<size_t>(i)],
                          TextColour{255, 255, 255});
    }

    Surface& frame = e.surfaces.FrameSurface;
    frame.Fill(0, 0, 0);
    CopySurface(frame, e.platform.PaintBox());
    e.platform.Refresh();

    // Example: 30 lines make a 720-row picture and end = 480, where the picture's bottom edge sits
    // 240 rows below the window's top.
    const int end = kScrollRollLineHeight * count - kScrollRollEndMargin;
    // A row per step; a late step moves on by the steps that passed.
    e.clock.Reset();
    for (int v = 0; v < end;) {
        ShowWindow(e, picture, v);
        e.platform.PumpMessages();
        if (e.scrollRoll.stop || e.platform.Closed()) break;
        // WaitPeriod returns the number of periods that passed, so v jumps several rows after a
        // stall.
        v += e.clock.WaitPeriod(kStepMs);
    }
    // The last frame is drawn at end, even when a stop cut the loop short.
    ShowWindow(e, picture, end);
    SelectMusic(e, 0);
    e.modes.ScreenMode = kScreenPlay;
    lock.Release();
    RefreshToolbar(e);
}

void StopScrollRoll(TForm1& e) {
    e.scrollRoll.stop = true;
}

void ScrollRollClick(TForm1& e) {
    if (TestBit(e.vars.E, kScrollRollStopFlag)) StopScrollRoll(e);
}

CommandResult CommandSroll(TForm1& e, const CommandCall&) {
    ScrollRoll(e);
    return CommandResult::EndStep;
}

}  // namespace tavrin
