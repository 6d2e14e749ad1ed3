/*
 * Draws three full-screen text effects straight onto the paint box, pacing them with the text
 * services' clock: a fading title card, a completion percentage counted from event flags, and a
 * credits roll. The credits are parsed from a NUL-separated script into a period and lines. They
 * are rasterised once into a one-byte-per-pixel mask, then scrolled two rows per period through a
 * strip on the right of the screen.
 */
#include "text/title_effects.h"

#include <algorithm>

#include "core/common/ticks.h"
#include "core/script/arguments.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

constexpr uint32_t kSubtitleLeadMs = 300;
constexpr int32_t kSubtitleFrameMs = 20;
constexpr int kSubtitleLevelStep = 4;
constexpr uint32_t kSubtitleHoldMs = 1500;
constexpr int kRollWidth = 320;
constexpr int kRollLineHeight = 32;
constexpr int kRollFontHeight = 30;
// The strip shows picture columns 64..319 at screen x 544..799.
constexpr int kRollStripX = 544;
constexpr int kRollWindowX = 64;
constexpr int kRollStripWidth = 256;
constexpr int kRollFadeRows = 128;
constexpr size_t kCreditLineMax = 100;
constexpr int32_t kCreditPeriodMaxMs = 1000;

// Bit ranges of the completion count: E001..E038, E101..E131, E201..E250, E301..E337,
// E401..E444, E501..E521, E601..E607.
constexpr std::pair<int, int> kCompletionRanges[] = {{1, 38},    {101, 131}, {201, 250}, {301, 337},
                                                     {401, 444}, {501, 521}, {601, 607}};
// The sum of the range lengths: 38 + 31 + 50 + 37 + 44 + 21 + 7.
constexpr int kCompletionTotal = 228;

void FadeInText(EffectContext& c, std::string_view text, int width, int y) {
    c.font.SetFont(FontRequest{Sjis("ＭＳ 明朝"), SubtitleHeight(text.size()), true, true});
    const int x = (width - c.font.MeasureText(text)) / 2;
    const TextColour black{0, 0, 0};
    uint32_t base = c.services.Now();
    // Grey rises 4 levels per 20 ms frame. A late frame counts every whole frame that passed, so
    // 50 ms advances two frames (v += 8, base += 40) and the fade keeps its length. The loop ends
    // before reaching 256, so the draw after it puts the text at full white.
    for (int v = 0; v < 256;) {
        const auto grey = static_cast<uint8_t>(v);
        c.font.DrawText(c.paintBox, x, y, text, {grey, grey, grey}, TextQuality::Smoothed, &black);
        c.services.Refresh();
        c.services.WaitUntil(base + kSubtitleFrameMs);
        const int32_t frames =
            std::max<int32_t>(1, TicksBetween(base, c.services.Now()) / kSubtitleFrameMs);
        base += static_cast<uint32_t>(frames) * kSubtitleFrameMs;
        v += kSubtitleLevelStep * std::min(frames, 64);
    }
    c.font.DrawText(c.paintBox, x, y, text, {255, 255, 255}, TextQuality::Smoothed, &black);
    c.services.Refresh();
}

}  // namespace

int SubtitleHeight(size_t bytes) {
    // For example, 20 bytes gives 48 and 15 bytes gives 72.
    if (bytes > 23) return 32;
    if (bytes > 15) return 48;
    return 72;
}

void SubtitleCommand(EffectContext& c, std::string_view argument) {
    const size_t comma = argument.find(',');
    const std::string_view first = argument.substr(0, comma);
    // Without a comma the second text is empty.
    const std::string_view second =
        comma == std::string_view::npos ? std::string_view() : argument.substr(comma + 1);
    // ModalBusy is held through the lead-in, both fades and the hold, and released before the
    // window is marked closed.
    HeldFlag::Scope busy(c.modes.ModalBusy);
    c.services.WaitUntil(c.services.Now() + kSubtitleLeadMs);
    FadeInText(c, first, 640, 120);
    FadeInText(c, second, 800, 260);
    c.services.WaitUntil(c.services.Now() + kSubtitleHoldMs);
    busy.Release();
    c.modes.MessageWindowState = kWindowClosed;
}

int CompletionPercent(const Variables& vars) {
    int count = 0;
    for (auto [first, last] : kCompletionRanges) {
        for (int i = first; i <= last; ++i) count += vars.E[static_cast<size_t>(i)] ? 1 : 0;
    }
    // Integer division rounds down: 114 flags seen gives 50.
    return count * 100 / kCompletionTotal;
}

void ShowCompletion(EffectContext& c, const Variables& vars) {
    const std::string text = std::to_string(CompletionPercent(vars));
    c.font.SetFont(FontRequest{Sjis("ＭＳ 明朝"), 32, true, false});
    // Right-aligned, so the number ends at x 570.
    c.font.DrawText(c.paintBox, 570 - c.font.MeasureText(text), 12, text, {255, 255, 255});
    c.services.Refresh();
}

CreditsRoll ParseCreditsRoll(std::string_view script) {
    std::vector<std::string_view> lines;
    for (size_t pos = 0; pos < script.size();) {
        // A trailing NUL ends the script without adding an empty line.
        const size_t end = std::min(script.find('\0', pos), script.size());
        lines.push_back(script.substr(pos, end - pos));
        pos = end + 1;
    }
    CreditsRoll roll;
    if (lines.empty()) return roll;
    // The first line is the scroll period in ms, clamped to 0..1000.
    roll.periodMs = static_cast<uint32_t>(ReadDecimalClamped(lines[0], 0, kCreditPeriodMaxMs));
    size_t i = 1;
    while (i < lines.size() && lines[i] != "*") ++i;
    for (++i; i < lines.size() && (lines[i].empty() || lines[i][0] != '*'); ++i) {
        roll.lines.emplace_back(lines[i].substr(0, kCreditLineMax));
    }
    return roll;
}

void RunCreditsRoll(EffectContext& c, const CreditsRoll& roll, const Surface& background) {
    const int count = static_cast<int>(roll.lines.size());
    // The last line stands at 600 + 32 (L - 1) and is 32 rows high: the picture holds it whole.
    const int height = kRollLineHeight * count + 600;
    // The credits as lit or dark pixels (white on black), one byte each.
    std::vector<uint8_t> lit(static_cast<size_t>(kRollWidth) * height, 0);
    {
        Surface picture(kRollWidth, height);
        c.font.SetFont(FontRequest{Sjis("ＭＳ 明朝"), kRollFontHeight, true, false});
        // Each line is centred in the part of the picture the strip shows; a line wider than
        // the strip shows its beginning.
        for (int i = 0; i < count; ++i) {
            const std::string_view line = roll.lines[static_cast<size_t>(i)];
            const int x =
                kRollWindowX + std::max(0, (kRollStripWidth - c.font.MeasureText(line)) / 2);
            c.font.DrawText(picture, x, 600 + kRollLineHeight * i, line, {255, 255, 255},
                            TextQuality::Aliased);
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < kRollWidth; ++x) {
                // A pixel counts as lit when the first byte of its 3 bytes is not zero.
                lit[static_cast<size_t>(y) * kRollWidth + x] = picture.Row(y)[3 * x] != 0;
            }
        }
    }
    Surface strip(kRollStripWidth, 600);
    for (int y = 0; y < kRollLineHeight * count + 600; y += 2) {
        // The target is taken before drawing, so the period includes the drawing time.
        const uint32_t target = c.services.Now() + roll.periodMs;
        for (int r = 0; r < 600; ++r) {
            uint8_t grey = 255;
            // Row brightness is 2r over the top 128 rows and 2(479 - r) over rows 352..479, so the
            // text fades in at the top and out near row 479.
            if (r < kRollFadeRows) grey = static_cast<uint8_t>(2 * r);
            if (r >= 479 - (kRollFadeRows - 1) && r <= 479)
                grey = static_cast<uint8_t>(2 * (479 - r));
            uint8_t* out = strip.Row(r);
            const int sy = y + r;
            for (int x = 0; x < kRollStripWidth; ++x) {
                const bool on =
                    sy < height && lit[static_cast<size_t>(sy) * kRollWidth + kRollWindowX + x];
                std::fill_n(out + 3 * x, 3, on ? grey : uint8_t{0});
            }
        }
        // The background's left 544 columns are copied only on the first frame; later frames
        // redraw only the strip.
        if (y == 0) {
            for (int r = 0; r < 600 && r < background.Height() && r < c.paintBox.Height(); ++r) {
                std::copy_n(background.Row(r), 3 * std::min(kRollStripX, background.Width()),
                            c.paintBox.Row(r));
            }
        }
        for (int r = 0; r < 600 && r < c.paintBox.Height(); ++r) {
            std::copy_n(strip.Row(r), 3 * kRollStripWidth, c.paintBox.Row(r) + 3 * kRollStripX);
        }
        c.services.Refresh();
        c.services.WaitUntil(target);
        // QuitAtStart is checked after each frame's wait, so a quit request stops the roll within
        // one period.
        if (c.modes.QuitAtStart) break;
    }
}

}  // namespace tavrin
