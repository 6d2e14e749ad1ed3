/*
 * Plays an ending-roll script. PlayEndingRoll loads it into the Aux script, parses it into
 * RollItems, switches the screen mode, locks the tool bar and lets EndingRoll run the items in
 * order. EndingRoll draws on the engine's shared surfaces: SceneSurface holds the loaded picture,
 * FrameSurface what is on screen, and text_ is a box-sized layer of scene plus text. Consecutive
 * Text items are gathered into one block, which the next Put shows. RollControl only sets the stop
 * and pause flags that Run, Fade and Wait read.
 */
#include "extras/ending_roll.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/extras/roll_script.h"
#include "core/graphics/pixel_ops.h"
#include "core/text/font_rasteriser.h"
#include "core/text/sjis.h"
#include "graphics/screen.h"
#include "screens/toolbar.h"
#include "script/script_loader.h"
#include "shell/engine.h"
#include "shell/pacing.h"
#include "sound/channels.h"

namespace tavrin {
namespace {

// Both the font's pixel size and the distance between lines.
constexpr int kLineHeight = 32;
constexpr int kShadowOffset = 2;
constexpr uint32_t kFadePeriodMs = 30;
// Wait counts in tenths of a second.
constexpr uint32_t kTenthMs = 100;
// How long a paused roll sleeps between looks at whether it goes on.
constexpr uint32_t kWaitSliceMs = 100;
constexpr int kOpaque = 255;

struct Box {
    int x0 = 200, y0 = 200, x1 = 600, y1 = 600;
    // The script gives the corners: the sides are measured wide and a box turned inside out
    // measures 0.
    int Width() const { return Side(x0, x1); }
    int Height() const { return Side(y0, y1); }
    // Computed in 64 bits, so extreme corners cannot overflow. A box turned inside out, such as x0
    // 600 and x1 200, clamps to 0.
    static int Side(int from, int to) {
        return static_cast<int>(std::clamp<int64_t>(int64_t{to} - from, 0, INT32_MAX));
    }
};

class EndingRoll {
  public:
    // s_ refers to e.roll, so flags set by RollControl while the roll runs are seen here.
    explicit EndingRoll(TForm1& e) : e_(e), s_(e.roll) {
        FontRequest r;
        r.face = Sjis("ＭＳ 明朝");
        r.size = kLineHeight;
        r.sizeInPixels = true;
        font_.SetFont(r);
    }

    // The time base starts at the first item. After each item, a pause holds the roll in 100 ms
    // slices until it is resumed or stopped.
    void Run(const std::vector<RollItem>& items) {
        base_ = e_.platform.TickCount();
        ResizeBox();
        for (const RollItem& item : items) {
            if (Stopped()) break;
            Do(item);
            while (s_.pause && !Stopped()) {
                WaitUntilTickOr(e_.platform, e_.platform.TickCount() + kWaitSliceMs,
                                [&] { return !s_.pause || Stopped(); });
            }
        }
    }

  private:
    // A closed window stops the roll as well as the stop flag does.
    bool Stopped() const { return s_.stop || e_.platform.Closed(); }

    // A Text item either adds to the current block or, after any other item, starts a new one.
    // Every other item ends the block. Text A, Text B, Put, Text C leaves the block holding only
    // C.
    void Do(const RollItem& item) {
        switch (item.op) {
            case RollOp::Text:
                if (!collecting_) lines_.clear();
                collecting_ = true;
                lines_.push_back(item.text);
                return;
            case RollOp::Other:
                break;
            case RollOp::Music:
                SelectMusic(e_, item.n);
                break;
            case RollOp::Gra:
                Picture(item.text, item.n);
                break;
            case RollOp::Win:
                box_ = {item.box[0], item.box[1], item.box[2], item.box[3]};
                ResizeBox();
                break;
            case RollOp::Put:
                Put(item.n);
                break;
            case RollOp::Era:
                Erase(item.n);
                break;
            // Both restart the time base from which the next Wait is measured.
            case RollOp::Reset:
            case RollOp::Hook:
                base_ = e_.platform.TickCount();
                break;
            case RollOp::Wait:
                Wait(item.n);
                break;
            case RollOp::Center:
                align_ = item.align;
                verticalCentre_ = item.verticalCentre;
                break;
        }
        collecting_ = false;
    }

    // The two box bitmaps take the box's size; a box turned inside out holds nothing.
    void ResizeBox() {
        // Clamped to the screen, so the layer never exceeds the screen bitmaps.
        const int w = std::clamp(box_.Width(), 0, kScreenWidth);
        const int h = std::clamp(box_.Height(), 0, kScreenHeight);
        text_.Resize(w, h);
        fade_.Resize(w, h);
    }

    void Show(const Surface& s) {
        CopySurface(s, e_.platform.PaintBox());
        e_.platform.Refresh();
    }

    void ShowBox(const Surface& s) {
        CopyRect(s, 0, 0, s.Width(), s.Height(), e_.platform.PaintBox(), box_.x0, box_.y0);
        e_.platform.Refresh();
    }

    // The level of a fade: from 0 up by step per 30 ms period passed, drawing at each level
    // below 255; false when the roll was stopped meanwhile.
    template <typename Draw>
    bool Fade(int step, Draw draw) {
        e_.clock.Reset();
        for (int level = 0; level < kOpaque;) {
            draw(level);
            if (Stopped()) return false;
            // Level 255 itself is never drawn; the caller copies the finished picture afterwards.
            level += step * e_.clock.WaitPeriod(kFadePeriodMs);
        }
        return true;
    }

    void Picture(const std::string& name, int n) {
        Surfaces& s = e_.surfaces;
        LoadPicture(e_, name, s.SceneSurface);
        // A value of 1 fades in twice as fast as 2, and any other value shows the picture at once.
        // A stopped fade returns before the final copy.
        if (n == 1 || n == 2) {
            const bool done = Fade(n == 1 ? 16 : 8, [&](int level) {
                BlendFramesInto(s.SceneSurface, s.FrameSurface, level, s.WorkSurface);
                Show(s.WorkSurface);
            });
            if (!done) return;
        }
        CopySurface(s.SceneSurface, s.FrameSurface);
        Show(s.FrameSurface);
    }

    void ComposeText() {
        Surfaces& s = e_.surfaces;
        CopyRect(s.SceneSurface, box_.x0, box_.y0, text_.Width(), text_.Height(), text_, 0, 0);
        const int count = static_cast<int>(lines_.size());
        // Vertical centring puts the block's middle at the box's middle. A 400-pixel box with 3
        // lines starts at (400 − 96) / 2 = 152; too many lines give a negative top.
        const int top = verticalCentre_ ? (text_.Height() - kLineHeight * count) / 2 : 0;
        for (int i = 0; i < count; ++i) {
            const std::string& line = lines_[static_cast<size_t>(i)];
            const int width = font_.MeasureText(line);
            int x = 0;
            if (align_ == RollAlign::Centre) x = (text_.Width() - width) / 2;
            if (align_ == RollAlign::Right) x = text_.Width() - width;
            const int y = top + kLineHeight * i;
            // The black copy, shifted by kShadowOffset, is drawn first, so the white text lies
            // over its shadow.
            font_.DrawText(text_, x + kShadowOffset, y + kShadowOffset, line, TextColour{0, 0, 0});
            font_.DrawText(text_, x, y, line, TextColour{255, 255, 255});
        }
    }

    void Put(int n) {
        Surface& frame = e_.surfaces.FrameSurface;
        // Put 0 shows the block at once, and Put 1 fades it in over what the box shows now. Any
        // other value only shows the frame again.
        if (n == 0 || n == 1) ComposeText();
        if (n == 1) {
            Surface under(text_.Width(), text_.Height());
            CopyRect(frame, box_.x0, box_.y0, under.Width(), under.Height(), under, 0, 0);
            Fade(8, [&](int level) {
                BlendFramesInto(text_, under, level, fade_);
                ShowBox(fade_);
            });
        }
        // The final copy is made even when the fade was stopped, so the frame always ends with the
        // text in it.
        if (n == 0 || n == 1)
            CopyRect(text_, 0, 0, text_.Width(), text_.Height(), frame, box_.x0, box_.y0);
        Show(frame);
    }

    void Erase(int n) {
        Surfaces& s = e_.surfaces;
        // Erase 1 fades the box from what is shown back to the bare scene. Both 0 and 1 then
        // restore the whole frame from the scene.
        if (n == 1) {
            Surface shown(text_.Width(), text_.Height()), scene(text_.Width(), text_.Height());
            CopyRect(s.FrameSurface, box_.x0, box_.y0, shown.Width(), shown.Height(), shown, 0, 0);
            CopyRect(s.SceneSurface, box_.x0, box_.y0, scene.Width(), scene.Height(), scene, 0, 0);
            Fade(8, [&](int level) {
                BlendFramesInto(scene, shown, level, fade_);
                ShowBox(fade_);
            });
        }
        if (n == 0 || n == 1) CopySurface(s.SceneSurface, s.FrameSurface);
        Show(s.FrameSurface);
    }

    // Waits until the time base plus n tenths of a second, with input handled, or until the
    // roll is stopped; the time base then moves to now, so the waits form a timeline that the
    // drawing does not make drift.
    void Wait(int32_t n) {
        // n = 25 gives a deadline 2500 ms after the time base, not after the moment of the call.
        const uint32_t deadline = base_ + static_cast<uint32_t>(n) * kTenthMs;
        WaitUntilTickOr(e_.platform, deadline, [&] { return Stopped(); });
        base_ = e_.platform.TickCount();
    }

    TForm1& e_;
    EndingRollState& s_;
    FontRasteriser font_;
    Box box_;
    Surface text_;
    Surface fade_;
    std::vector<std::string> lines_;
    bool collecting_ = false;
    RollAlign align_ = RollAlign::Centre;
    bool verticalCentre_ = true;
    uint32_t base_ = 0;
};

}  // namespace

void PlayEndingRoll(TForm1& e, std::string_view name) {
    // A script that fails to load leaves every state as it was.
    if (!LoadScript(e, name, ScriptTarget::Aux)) return;
    const std::vector<RollItem> items = ReadRollScript(e.script.Aux());
    EndingRollState& s = e.roll;
    e.modes.ScreenMode = kScreenEndingRoll;
    // Marks the roll as running with fresh flags before anything is drawn.
    s = {true, false, false};
    // A tool bar click would open a screen over the roll while it goes on drawing.
    HeldFlag::Scope lock(e.system.ToolbarLock);
    RefreshToolbar(e);
    EndingRoll(e).Run(items);
    s.running = false;
    e.modes.ScreenMode = kScreenPlay;
    // The lock is released before the refresh, so the tool bar is drawn as usable again.
    lock.Release();
    RefreshToolbar(e);
}

// Only flags are set here; the running roll notices them between items, in fades and in waits.
void RollControl(TForm1& e, RollControlKind kind) {
    EndingRollState& s = e.roll;
    switch (kind) {
        case RollControlKind::Stop:
            s.stop = true;
            break;
        case RollControlKind::Pause:
            s.pause = true;
            break;
        case RollControlKind::Resume:
            s.pause = false;
            break;
        case RollControlKind::None:
            break;
    }
}

CommandResult CommandRoll(TForm1& e, const CommandCall& call) {
    std::string_view name = call.argument;
    // Trailing blanks, carriage returns and tabs are cut from the name before it is loaded.
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r' || name.back() == '\t'))
        name.remove_suffix(1);
    PlayEndingRoll(e, name);
    return CommandResult::EndStep;
}

}  // namespace tavrin
