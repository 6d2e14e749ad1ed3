/*
 * Compares the engine's game screen with what a window presented, pixel by pixel at three bytes
 * per pixel, and skips the rectangles the window's own interface covers. AfterPresent feeds each
 * result into WindowCheck's counters. It numbers presents from one, counts every mismatch, and
 * keeps and prints only the first. Unchecked advances the same present count for presents that
 * could not be read back.
 */
#include "platform/sdl/window_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavrin {
namespace {

bool Covered(std::span<const ScreenRect> covered, int x, int y) {
    return std::any_of(covered.begin(), covered.end(), [&](const ScreenRect& r) {
        // Right and bottom are exclusive: for a rectangle at x 100 with width 600, column 699 is
        // covered and column 700 is not.
        return x >= r.x && x < r.Right() && y >= r.y && y < r.Bottom();
    });
}

}  // namespace

std::optional<ScreenMismatch> CompareShownScreen(const Surface& engine, const Surface& presented,
                                                 std::span<const ScreenRect> covered) {
    // Scanning the larger size in each direction makes pixels that only one surface has count as
    // differing. A 640-wide engine screen against an 800-wide presented one differs in columns 640
    // to 799 of every row.
    const int width = std::max(engine.Width(), presented.Width());
    const int height = std::max(engine.Height(), presented.Height());
    ScreenMismatch m;
    // The box starts inverted, with left at the width and right at zero, so the first differing
    // pixel sets all four edges. It is only read when at least one pixel differs.
    int left = width;
    int top = height;
    int right = 0;
    int bottom = 0;
    for (int y = 0; y < height; ++y) {
        const bool inEngine = y < engine.Height();
        const bool inPresented = y < presented.Height();
        // Rows that agree byte for byte outside the interface are passed at memcmp's pace.
        if (covered.empty() && inEngine && inPresented && engine.Width() == presented.Width() &&
            std::memcmp(engine.Row(y), presented.Row(y), static_cast<size_t>(engine.Width()) * 3) ==
                0) {
            continue;
        }
        for (int x = 0; x < width; ++x) {
            if (Covered(covered, x, y)) continue;
            const bool a = inEngine && x < engine.Width();
            const bool b = inPresented && x < presented.Width();
            const bool same = a && b &&
                              std::memcmp(engine.Row(y) + 3 * static_cast<size_t>(x),
                                          presented.Row(y) + 3 * static_cast<size_t>(x), 3) == 0;
            if (same) continue;
            ++m.pixels;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
    }
    // No differing pixel gives nothing, so callers test the optional rather than a zero count.
    if (m.pixels == 0) return std::nullopt;
    m.box = {left, top, right - left, bottom - top};
    return m;
}

void WindowCheck::AfterPresent(const Surface& engine, const Surface& presented,
                               std::span<const ScreenRect> covered, uint32_t tick) {
    ++presents_;
    const auto mismatch = CompareShownScreen(engine, presented, covered);
    if (!mismatch) return;
    ++failures_;
    if (first_) return;
    first_ = Failure{presents_, tick, *mismatch};
    std::fprintf(stderr, "tavrin: window check: %s\n", Describe(*first_).c_str());
}

std::string WindowCheck::Describe(const Failure& failure) {
    const ScreenRect& b = failure.mismatch.box;
    char line[160];
    std::snprintf(line, sizeof line,
                  "present %llu at %u ms shows %lld pixels unlike the engine's screen in "
                  "(%d,%d)-(%d,%d)",
                  static_cast<unsigned long long>(failure.present), failure.tick,
                  failure.mismatch.pixels, b.x, b.y, b.Right(), b.Bottom());
    return line;
}

}  // namespace tavrin
