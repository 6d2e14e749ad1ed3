/*
 * Rectangle arithmetic and the dirty-region list built on it. AddChangedAreas scans two same-sized
 * pictures row by row and passes each run of differing rows to DirtyRegion::Add. Add clips,
 * merges, and past a count or an area collapses the list. CopyArea brings one picture up to date
 * with another over an area.
 */
#include "core/graphics/surface_regions.h"

#include <algorithm>
#include <cstring>

namespace tavrin {

ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.Right(), b.Right());
    const int y1 = std::min(a.Bottom(), b.Bottom());
    // Rectangles that only touch give zero width or height and so an empty result; {0,0,10,10} and
    // {5,5,10,10} give {5,5,5,5}.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

ScreenRect Bounds(const ScreenRect& a, const ScreenRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.Right(), b.Right()) - x0, std::max(a.Bottom(), b.Bottom()) - y0};
}

namespace {

// Overlapping or sharing an edge: one rectangle then costs no more than two.
bool Meet(const ScreenRect& a, const ScreenRect& b) {
    // With <=, a rectangle ending at x = 4 meets one starting at 4, and corners that only touch
    // also count.
    return a.x <= b.Right() && b.x <= a.Right() && a.y <= b.Bottom() && b.y <= a.Bottom();
}

}  // namespace

void DirtyRegion::Add(const ScreenRect& r) {
    ScreenRect add = Intersect(r, bounds_);
    if (add.Empty() || Whole()) return;
    // Merging may make the merged rectangle meet others it did not before.
    for (bool merged = true; merged;) {
        merged = false;
        // The scan restarts after each erase, since indices shift and the grown rectangle may now
        // meet one already passed.
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (Meet(rects_[i], add)) {
                // Qualified because the member Bounds() hides the free function inside this class.
                add = tavrin::Bounds(rects_[i], add);
                rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    rects_.push_back(add);
    // Past the limit the list becomes the bounds of everything; once the changes cover most of
    // the picture, one upload of everything is cheaper than many.
    long long area = 0;
    ScreenRect all;
    for (const ScreenRect& each : rects_) {
        area += each.Area();
        all = tavrin::Bounds(all, each);
    }
    if (rects_.size() > kMaxRects) {
        rects_.assign(1, all);
        area = all.Area();
    }
    // Three quarters or more of the picture: on 100 x 100, a summed area of 7500 turns the list
    // into the whole picture.
    if (area * 4 >= bounds_.Area() * 3) AddAll();
}

void AddChangedAreas(DirtyRegion& region, const Surface& now, const Surface& before,
                     const ScreenRect& area) {
    const ScreenRect a = Intersect(area, {0, 0, now.Width(), now.Height()});
    if (a.Empty() || before.Width() != now.Width() || before.Height() != now.Height()) return;
    ScreenRect run;  // the current run of changed rows
    for (int y = a.y; y < a.Bottom(); ++y) {
        const uint8_t* p = now.Row(y) + static_cast<size_t>(a.x) * 3;
        const uint8_t* q = before.Row(y) + static_cast<size_t>(a.x) * 3;
        const size_t bytes = static_cast<size_t>(a.width) * 3;
        if (std::memcmp(p, q, bytes) == 0) {
            if (!run.Empty()) region.Add(run);
            run = {};
            continue;
        }
        size_t first = 0;
        while (p[first] == q[first]) ++first;
        size_t last = bytes - 1;
        while (p[last] == q[last]) --last;
        // Byte offsets become pixels: first = 7 gives pixel 2, last = 13 gives pixel 4, so x1 is
        // a.x + 5.
        const int x0 = a.x + static_cast<int>(first / 3);
        const int x1 = a.x + static_cast<int>(last / 3) + 1;
        run = Bounds(run, {x0, y, x1 - x0, 1});
    }
    if (!run.Empty()) region.Add(run);
}

void CopyArea(const Surface& from, Surface& to, const ScreenRect& area) {
    const ScreenRect a = Intersect(area, {0, 0, from.Width(), from.Height()});
    if (a.Empty() || to.Width() != from.Width() || to.Height() != from.Height()) return;
    for (int y = a.y; y < a.Bottom(); ++y) {
        std::memcpy(to.Row(y) + static_cast<size_t>(a.x) * 3,
                    from.Row(y) + static_cast<size_t>(a.x) * 3, static_cast<size_t>(a.width) * 3);
    }
}

}  // namespace tavrin
