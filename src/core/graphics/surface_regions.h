#pragma once

// Which parts of a picture changed: rectangles kept as a short list, and a row-by-row
// comparison of two pictures that finds them. The window uploads and shows only these parts.

#include <cstddef>
#include <vector>

#include "core/graphics/surface.h"

namespace tavrin {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(width) * height; }
    bool operator==(const ScreenRect&) const = default;
};

// The common part of two rectangles (empty when they do not meet).
ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b);
// The smallest rectangle holding both; an empty one adds nothing.
ScreenRect Bounds(const ScreenRect& a, const ScreenRect& b);

// The changed parts of a width x height picture. Added rectangles are clipped to the picture;
// overlapping or touching ones are merged into their bounds. A list that would grow past its
// limit becomes the bounds of everything, and changes that cover most of the picture become the
// whole picture: past those points one upload is cheaper than many.
class DirtyRegion {
  public:
    static constexpr size_t kMaxRects = 8;

    DirtyRegion(int width, int height) : bounds_{0, 0, width, height} {}

    void Add(const ScreenRect& r);
    void AddAll() { rects_.assign(1, bounds_); }
    void Clear() { rects_.clear(); }

    bool Empty() const { return rects_.empty(); }
    bool Whole() const { return rects_.size() == 1 && rects_[0] == bounds_; }
    const std::vector<ScreenRect>& Rects() const { return rects_; }
    const ScreenRect& Bounds() const { return bounds_; }

  private:
    ScreenRect bounds_;
    std::vector<ScreenRect> rects_;
};

// Adds to `region` where `now` differs from `before` inside `area`: each run of rows that
// differ becomes one rectangle from the leftmost to the rightmost changed pixel of those rows.
// Both pictures must have the region's size.
void AddChangedAreas(DirtyRegion& region, const Surface& now, const Surface& before,
                     const ScreenRect& area);

// Copies `area` of `from` into `to` (same sizes), so that `to` shows what was last shown.
void CopyArea(const Surface& from, Surface& to, const ScreenRect& area);

}  // namespace tavrin
