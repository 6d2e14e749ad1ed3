// The script's full-screen and window effects: "iris", "effect" sequences, "shake", and the kinds
// of "special " (flash, jolt, darkened bands, sepia, and the text effects' credits and
// completion display).
#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/effects.h"

#include "core/graphics/pixel_ops.h"
#include "graphics/screen.h"
#include "graphics/transitions.h"
#include "core/script/arguments.h"
#include "core/script/expression.h"
#include "script/script_loader.h"
#include "shell/engine.h"
#include "core/text/sjis.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

// The numbers of an effect sequence (steps, durations, offsets) saturate far beyond any wait or
// offset a script means.
constexpr int32_t kEffectNumberLimit = 10000000;

// Every number of an effect sequence goes through here, clamped to plus or minus 10,000,000.
int Number(std::string_view t) {
    return ReadDecimalClamped(t, -kEffectNumberLimit, kEffectNumberLimit);
}

// The code's length picks the kind: "F" alone shows the frame again, four characters fill with the
// three colour digits, five add a fifth digit as the tint weight. Any other length leaves a plain
// wait of `duration`.
EffectStep FlashStep(std::string_view code, int duration) {
    EffectStep s;
    s.duration = duration;
    auto digit = [&](size_t i) { return static_cast<uint8_t>(ColourDigit(code[i])); };
    if (code.size() == 1) {
        s.kind = EffectStep::Kind::Show;
    } else if (code.size() == 4) {
        s.kind = EffectStep::Kind::Fill;
        s.red = digit(1), s.green = digit(2), s.blue = digit(3);
    } else if (code.size() == 5) {
        s.kind = EffectStep::Kind::Tint;
        s.red = digit(1), s.green = digit(2), s.blue = digit(3);
        s.weight = ColourDigit(code[4]);
    }  // other lengths: a plain wait
    return s;
}

// A shake wider than the screen only throws the window off the desktop; the bound also keeps
// a damaged amplitude from holding the game for hours.
constexpr int32_t kLargestShake = 800;
constexpr int32_t kDefaultShake = 20;
constexpr int32_t kDefaultShakePeriodMs = 50;
// Only the first 50 bytes of the line are searched for the commas of amplitude and period.
constexpr size_t kShakeCommaSearchEnd = 50;

// The sign follows bit 1 of the amplitude, and the amplitude falls by 2 a period, so the window
// swings to alternate sides: kind 0 at 20 gives (0, -20), at 18 (0, 18), at 16 (0, -16). Kind 2
// picks one of eight directions at random, a diagonal moving by `a` on both axes; other kinds do
// not move.
Point ShakeOffset(TForm1& e, int32_t kind, int32_t a) {
    const int32_t sign = (a & 2) != 0 ? 1 : -1;
    switch (kind) {
        case 0:
            return {0, sign * a};
        case 1:
            return {sign * a, 0};
        case 2: {
            // 0 up, then clockwise in steps of 45 degrees.
            static constexpr Point kDirections[8] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                                     {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
            const Point d = kDirections[e.rng.Next() % 8];
            return {d.x * a, d.y * a};
        }
        default:
            return {0, 0};
    }
}

// Seven times, 20 ms white then 20 ms of the saved picture, about 280 ms in all; the screen ends
// as it was.
void Flash(TForm1& e, std::string_view) {
    constexpr int kFlashes = 7;
    constexpr uint32_t kFlashMs = 20;
    Surface& paintBox = e.platform.PaintBox();
    const Surface saved = paintBox;
    for (int i = 0; i < kFlashes; ++i) {
        paintBox.Fill(255, 255, 255);
        e.platform.Refresh();
        WaitFor(e.platform, kFlashMs);
        paintBox = saved;
        e.platform.Refresh();
        WaitFor(e.platform, kFlashMs);
    }
}

// Ten moves of 20 pixels alternately up and down, 50 ms each, then the window returns to its
// starting place.
void Jolt(TForm1& e, std::string_view) {
    constexpr int kMoves = 10;
    constexpr int kJolt = 20;
    constexpr uint32_t kMoveMs = 50;
    const Point origin = e.platform.WindowPosition();
    for (int i = 0; i < kMoves; ++i) {
        const int dy = i % 2 == 0 ? -kJolt : kJolt;
        e.platform.MoveWindow({origin.x, origin.y + dy});
        WaitFor(e.platform, kMoveMs);
    }
    e.platform.MoveWindow(origin);
}

}  // namespace

// Lines before the header ":NAME" (compared trimmed and upper-cased) are passed over; the next
// line starting with ':' ends the sequence. Example: "F,100,F000,50" gives Show for 100 ms and a
// Fill for 50; "N,100,50" gives Negative 100 then Show 50; "S,30,5,0,-5,0" gives two 30 ms jolts
// to (5,0) and (-5,0). Lines of other letters are ignored, and at most kMaxEffectSteps steps are
// kept in all.
std::vector<EffectStep> ParseEffectSequence(ScriptBytes script, std::string_view name) {
    std::vector<EffectStep> steps;
    std::string wanted = ":";
    wanted += SjisUpper(name);
    int at = 0;
    const int size = static_cast<int>(script.size());
    bool found = false;
    while (at < size) {
        const std::string_view line = LineAt(script, at);
        at += static_cast<int>(line.size()) + 1;
        if (!found) {
            found = SjisUpper(TrimBlanks(line)) == wanted;
            continue;
        }
        const std::string_view text = TrimBlanks(line);
        if (text.empty()) continue;
        if (text[0] == ':') break;
        const auto f = SplitCommas(text);
        auto add = [&](const EffectStep& s) {
            if (steps.size() < kMaxEffectSteps) steps.push_back(s);
        };
        // Clearing bit 5 upper-cases an ASCII letter, so "f" and "F" name the same kind.
        const char kind = static_cast<char>(text[0] & ~0x20);
        if (kind == 'F') {
            for (size_t i = 0; i < f.size() && i / 2 < 100; i += 2) {
                const std::string_view code = TrimBlanks(f[i]);
                if (code.empty() || (code[0] & ~0x20) != 'F') break;
                add(FlashStep(code, i + 1 < f.size() ? Number(f[i + 1]) : 0));
            }
        } else if (kind == 'N') {
            for (size_t i = 1; i < f.size() && i <= 99; ++i) {
                if (TrimBlanks(f[i]).empty()) break;
                EffectStep s;
                s.kind = i % 2 == 1 ? EffectStep::Kind::Negative : EffectStep::Kind::Show;
                s.duration = Number(f[i]);
                add(s);
            }
        } else if (kind == 'S' && f.size() >= 2) {
            const int duration = Number(f[1]);
            for (size_t i = 2; i + 1 < f.size() && (i - 2) / 2 < 99; i += 2) {
                if (TrimBlanks(f[i]).empty()) break;
                EffectStep s;
                s.kind = EffectStep::Kind::Jolt;
                s.duration = duration;
                s.dx = Number(f[i]);
                s.dy = Number(f[i + 1]);
                add(s);
            }
        }
    }
    return steps;
}

// When the script "effect" does not load or has no such sequence, the step ends with nothing
// shown. Each step is drawn and then held for its duration against a clock reset once at the
// start; at the end the frame is shown again and the window returns home.
CommandResult CommandEffect(TForm1& e, const CommandCall& call) {
    const std::string_view name = call.argument;
    if (!LoadScript(e, "effect", ScriptTarget::Aux)) return CommandResult::EndStep;
    const std::vector<EffectStep> steps = ParseEffectSequence(e.script.Aux(), TrimBlanks(name));
    if (steps.empty()) return CommandResult::EndStep;
    Surfaces& s = e.surfaces;
    Surface& screen = e.platform.PaintBox();
    const Point home = e.platform.WindowPosition();
    bool negativeReady = false;
    // Inverts every byte of 600 rows of 2400 bytes of the frame into WorkSurface. The negative is
    // kept for later Negative steps until a Tint overwrites WorkSurface.
    auto makeNegative = [&] {
        for (int y = 0; y < 600; ++y)
            for (int i = 0; i < 2400; ++i)
                s.WorkSurface.Row(y)[i] = static_cast<uint8_t>(255 - s.FrameSurface.Row(y)[i]);
        negativeReady = true;
    };
    e.clock.Reset();
    for (const EffectStep& step : steps) {
        switch (step.kind) {
            case EffectStep::Kind::Jolt:
                // Jolt offsets are from the window's starting place, not added to the last jolt.
                e.platform.MoveWindow({home.x + step.dx, home.y + step.dy});
                break;
            case EffectStep::Kind::Show:
                CopySurface(s.FrameSurface, screen);
                e.platform.Refresh();
                break;
            case EffectStep::Kind::Fill:
                screen.Fill(step.blue, step.green, step.red);
                e.platform.Refresh();
                break;
            case EffectStep::Kind::Tint:
                s.PrevFrameSurface.Fill(step.blue, step.green, step.red);
                s.WorkSurface.Fill(step.blue, step.green, step.red);
                BlendFramesInto(s.PrevFrameSurface, s.FrameSurface, step.weight, s.WorkSurface);
                CopySurface(s.WorkSurface, screen);
                e.platform.Refresh();
                negativeReady = false;
                break;
            case EffectStep::Kind::Negative:
                if (!negativeReady) makeNegative();
                CopySurface(s.WorkSurface, screen);
                e.platform.Refresh();
                break;
            case EffectStep::Kind::Wait:
                break;
        }
        e.clock.WaitPeriod(step.duration);
    }
    CopySurface(s.FrameSurface, screen);
    e.platform.Refresh();
    e.platform.MoveWindow(home);
    return CommandResult::EndStep;
}

// A black iris closes on the centre point (400, 300). At radius 500 the circle reaches the
// corners, so nothing is blackened yet; each pass blackens the bands above and below the circle
// and, row by row along the circle's octants, everything left and right of its span. The radius
// falls by 4 per 20 ms period that passes, about 2.5 s in all, and the frame ends all black.
CommandResult CommandIris(TForm1& e, const CommandCall&) {
    Surface& screen = e.platform.PaintBox();
    e.clock.Reset();
    for (int radius = 500; radius > 0;) {
        FillRect(screen, 0, 0, 800, 300 - radius, 0, 0, 0);
        FillRect(screen, 0, 300 + radius + 1, 800, 600, 0, 0, 0);
        // Outside each span of the circle; what lay outside the last circle is black already.
        int err = radius, x = radius, y = 0;
        auto blackOutside = [&](int row, int half) {
            FillRect(screen, 0, row, 400 - half, 1, 0, 0, 0);
            FillRect(screen, 400 + half + 1, row, 400, 1, 0, 0, 0);
        };
        while (x >= y) {
            if (y <= 300)
                blackOutside(300 - y, std::min(x, 400)), blackOutside(300 + y, std::min(x, 400));
            if (x <= 300)
                blackOutside(300 - x, std::min(y, 400)), blackOutside(300 + x, std::min(y, 400));
            err -= 2 * y - 1;
            ++y;
            if (err < 0) {
                err += 2 * (x - 1);
                --x;
            }
        }
        e.platform.Refresh();
        radius -= 4 * e.clock.WaitPeriod(20);
    }
    e.surfaces.FrameSurface.Fill(0, 0, 0);
    CopySurface(e.surfaces.FrameSurface, screen);
    e.platform.Refresh();
    return CommandResult::Continue;
}

// The fade blends the old screen into the sepia picture, with the weight starting at 48 and rising
// by 8 per 20 ms period until 256, about 26 periods or 520 ms; the sepia picture is then shown
// exactly.
void SepiaFade(TForm1& e) {
    Surfaces& s = e.surfaces;
    Surface& screen = e.platform.PaintBox();
    HeldFlag::Scope busy(e.modes.ModalBusy);
    // The fade starts from what the screen shows now; PrevFrameSurface may still hold a frame
    // from before the last change.
    CopySurface(screen, s.PrevFrameSurface);
    Surface sepia = s.SceneSurface;
    FilterSepia(sepia);
    CopySurface(sepia, s.FrameSurface);
    CopySurface(sepia, s.SceneSurface);
    RedrawWindowBackgroundAndButtons(e);
    e.clock.Reset();
    for (int w = 48; w < 256;) {
        for (int y = 0; y < 600; ++y)
            BlendRows(s.PrevFrameSurface.Row(y), s.FrameSurface.Row(y), 300, BlendWeight{w},
                      s.WorkSurface.Row(y));
        CopySurface(s.WorkSurface, screen);
        e.platform.Refresh();
        w += 8 * e.clock.WaitPeriod(20);
    }
    CopySurface(s.FrameSurface, screen);
    e.platform.Refresh();
}

// Kind 2's fields follow the digit and its separator: rows before `above` and from `from` to the
// bottom are scaled by level/16. Example "2,100,500,8": rows 0 to 99 and 500 to 599 at half
// brightness. A level above 16 brightens up to 255 and a negative one blackens. Only a copy of the
// frame is changed, so the bands are on screen alone.
bool SpecialPictureEffect(TForm1& e, std::string_view argument) {
    if (argument.empty()) return false;
    const char kind = argument[0];
    if (kind == '3' || kind == '4') {
        SepiaFade(e);
        return true;
    }
    if (kind != '2') return false;
    const auto f = SplitCommas(argument.size() > 2 ? argument.substr(2) : std::string_view());
    auto field = [&](size_t i) { return i < f.size() ? Number(f[i]) : 0; };
    const int above = std::clamp(field(0), 0, 600);
    const int from = std::clamp(field(1), 0, 600);
    const int level = field(2);
    Surface banded = e.surfaces.FrameSurface;
    auto darkenRows = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int i = 0; i < banded.Width() * 3; ++i)
                banded.Row(y)[i] = static_cast<uint8_t>(
                    std::clamp(static_cast<int>((int64_t{banded.Row(y)[i]} * level) / 16), 0, 255));
    };
    darkenRows(0, above);
    darkenRows(from, 600);
    CopySurface(banded, e.platform.PaintBox());
    e.platform.Refresh();
    return true;
}

namespace {

void SpecialDarkenBands(TForm1& e, std::string_view argument) {
    SpecialPictureEffect(e, argument);
}
void SpecialSepia(TForm1& e, std::string_view) {
    SepiaFade(e);
}

// The kinds of "special " by their digit; the argument is the command's text from the digit on.
using SpecialEffect = void (*)(TForm1& e, std::string_view argument);
// Indexed by the digit: 0 flash, 1 jolt, 2 darkened bands, 3 and 4 sepia, 5 credits, 6 completion.
constexpr std::array<SpecialEffect, 7> SpecialEffects = {
    &Flash,
    &Jolt,
    &SpecialDarkenBands,
    &SpecialSepia,
    &SpecialSepia,
    &SpecialCreditsRoll,
    &SpecialCompletion,
};

}  // namespace

// The kind is the first number of the argument, then amplitude and period after the next commas.
// Example: "1,10" shakes sideways through 10, 8, 6, 4, 2 at 50 ms each. The amplitude is capped at
// 800 but not raised, so zero or a negative amplitude makes no move; the period is at least 1 ms.
CommandResult CommandShake(TForm1& e, const CommandCall& call) {
    const std::string_view line = call.line;
    // The argument is the end of the line.
    const size_t start = line.size() - std::min(line.size(), call.argument.size());
    const int32_t kind = ReadDecimal(call.argument);
    int32_t amplitude = kDefaultShake;
    int32_t period = kDefaultShakePeriodMs;
    const std::string_view searched = line.substr(0, std::min(line.size(), kShakeCommaSearchEnd));
    const size_t comma = start < searched.size() ? searched.find(',', start) : searched.npos;
    if (comma != std::string_view::npos) {
        amplitude = ReadDecimal(line.substr(comma + 1));
        const size_t second = searched.find(',', comma + 1);
        if (second != std::string_view::npos) period = ReadDecimal(line.substr(second + 1));
    }
    amplitude = std::min(amplitude, kLargestShake);
    const uint32_t periodMs = static_cast<uint32_t>(std::max(period, 1));

    const Point origin = e.platform.WindowPosition();
    e.clock.Reset();
    for (int32_t a = amplitude; a >= 1;) {
        const Point offset = ShakeOffset(e, kind, a);
        e.platform.MoveWindow({origin.x + offset.x, origin.y + offset.y});
        const auto periods = static_cast<uint32_t>(e.clock.WaitPeriod(static_cast<int>(periodMs)));
        // One swing is taken per pass, but the amplitude shrinks by 2 for every period that
        // passed, so a late pass skips the widths whose time has gone.
        a -= static_cast<int32_t>(std::min<uint32_t>(periods, kLargestShake)) * 2;
    }
    e.platform.MoveWindow(origin);
    return CommandResult::EndStep;
}

// Only digits 0 to 6 select an effect, which receives the argument from the digit on; anything
// else ends the step with nothing done.
CommandResult CommandSpecial(TForm1& e, const CommandCall& call) {
    const char kind = call.argument.empty() ? '\0' : call.argument.front();
    if (kind >= '0' && kind <= '6')
        SpecialEffects[static_cast<size_t>(kind - '0')](e, call.argument);
    return CommandResult::EndStep;
}

}  // namespace tavrin
