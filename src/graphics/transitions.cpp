/*
 * Plays the numbered screen transitions from PrevFrameSurface, the old picture, to FrameSurface,
 * the new one, on the paint box. RunTransition sets the effect flags, turns the number into 0 when
 * it is negative, when skipping or in a non-zero GMode, and has a Transition run it. Effects are
 * paced either by a fixed deadline per step or by the clock's WaitPeriod, whose count of passed
 * periods lets a late effect skip pieces instead of slowing down. An AbortRequest ends an effect
 * early; the new frame is then shown in full, and the text font is put back.
 */
#include "graphics/transitions.h"
#include "core/script/system_vars.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/graphics/pixel_ops.h"
#include "graphics/screen.h"
#include "shell/engine.h"
#include "shell/pacing.h"
#include "text/text_engine.h"

namespace tavrin {

namespace {

constexpr int kW = 800;
constexpr int kH = 600;

// Spans of the midpoint circle of radius r around (400, 300): (row, first column, last column).
template <class F>
void CircleSpans(int r, F span) {
    // Each point of the octant gives four spans by symmetry; columns are clipped to 0..800, and
    // rows more than 300 from the centre are skipped.
    int err = r, x = r, y = 0;
    while (x >= y) {
        if (y <= 300) {
            span(300 - y, 400 - std::min(x, 400), 400 + std::min(x, 400));
            span(300 + y, 400 - std::min(x, 400), 400 + std::min(x, 400));
        }
        if (x <= 300) {
            span(300 - x, 400 - std::min(y, 400), 400 + std::min(y, 400));
            span(300 + x, 400 - std::min(y, 400), 400 + std::min(y, 400));
        }
        err -= 2 * y - 1;
        ++y;
        if (err < 0) {
            err += 2 * (x - 1);
            --x;
        }
    }
}

struct PointF {
    double x, y;
};

// Fills a polygon (even-odd rule, pixel centres) with one grey level on all three bytes.
void FillPolygon(Surface& s, const std::vector<PointF>& pts, uint8_t grey) {
    if (pts.size() < 3) return;
    double top = pts[0].y, bottom = pts[0].y;
    for (const auto& p : pts) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int y1 = std::min(s.Height() - 1, static_cast<int>(std::ceil(bottom)));
    std::vector<double> xs;
    for (int y = y0; y <= y1; ++y) {
        const double cy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const PointF a = pts[i];
            const PointF b = pts[(i + 1) % pts.size()];
            // Half-open test on each edge's rows: a vertex on the scanline counts once, and
            // horizontal edges never cross it.
            if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy))
                xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Pixels whose centres lie between a crossing pair are filled: crossings at 10.2 and
            // 13.7 give columns 10 to 13.
            const int from = std::max(0, static_cast<int>(std::ceil(xs[i] - 0.5)));
            const int to =
                std::min(s.Width() - 1, static_cast<int>(std::ceil(xs[i + 1] - 0.5)) - 1);
            if (to >= from) FillRect(s, from, y, to - from + 1, 1, grey, grey, grey);
        }
    }
}

void FillDisc(Surface& s, int r, uint8_t grey) {
    // Per row, the disc's half width at the pixel centre's height gives the covered columns; r = 0
    // draws nothing.
    for (int y = std::max(0, 300 - r); y < std::min(kH, 300 + r); ++y) {
        const double dy = y + 0.5 - 300;
        const double half = std::sqrt(std::max(0.0, double(r) * r - dy * dy));
        const int from = static_cast<int>(std::ceil(400 - half - 0.5));
        const int to = static_cast<int>(std::ceil(400 + half - 0.5)) - 1;
        if (to >= from) FillRect(s, from, y, to - from + 1, 1, grey, grey, grey);
    }
}

PointF Polar(double radius, double degrees, double cx = 400, double cy = 300) {
    // Angle 0 points left of the centre and 90 points down, since x takes minus cos and y plus
    // sin.
    const double a = degrees * std::numbers::pi / 180.0;
    // Truncated to whole pixels, as the shapes' corners are.
    return {std::trunc(cx - radius * std::cos(a)), std::trunc(cy + radius * std::sin(a))};
}

std::vector<PointF> Star(double outer, double inner, double rotation) {
    std::vector<PointF> pts;
    // Ten corners alternate outer and inner radius every 36 degrees: a five-pointed star turned by
    // rotation.
    for (int j = 0; j < 10; j += 2) {
        pts.push_back(Polar(outer, 36.0 * j + rotation));
        pts.push_back(Polar(inner, 36.0 * (j + 1) + rotation));
    }
    return pts;
}

// One run of RunTransition: the surfaces it reads and the screen it draws on.
class Transition {
  public:
    explicit Transition(TForm1& e)
        : e_(e),
          screen_(e.platform.PaintBox()),
          frame_(e.surfaces.FrameSurface),
          prev_(e.surfaces.PrevFrameSurface),
          work_(e.surfaces.WorkSurface) {
        // A surface of another size is resized, which clears it, so every effect can work on fixed
        // 800x600 rows.
        if (screen_.Width() != kW || screen_.Height() != kH) screen_.Resize(kW, kH);
        for (Surface* s : {&frame_, &prev_, &work_})
            if (s->Width() != kW || s->Height() != kH) s->Resize(kW, kH);
    }

    void Run(int n);

  private:
    bool Aborted() const { return e_.modes.AbortRequest != kAbortNone; }
    void Refresh() { e_.platform.Refresh(); }
    void Copy(int x, int y, int w, int h) { CopyRect(frame_, x, y, w, h, screen_, x, y); }
    void Show(const Surface& s) {
        CopySurface(s, screen_);
        Refresh();
    }
    void ShowFrame() { Show(frame_); }
    // A click cut the effect short: the new frame at once; S019 tells the script.
    void Cut(bool reportSkip) {
        ShowFrame();
        if (reportSkip) e_.vars.S[sv::kTransitionCut] = 1;
    }
    uint32_t Deadline(int ms) { return e_.platform.TickCount() + static_cast<uint32_t>(ms); }

    // Deadline-paced steps: draw(step) for each step; false when a click ended it.
    template <class Draw>
    bool DeadlineSteps(int steps, int ms, Draw draw) {
        // The deadline is taken before drawing, so drawing time counts toward the step; no step is
        // ever skipped.
        for (int s = 0; s < steps; ++s) {
            const uint32_t deadline = Deadline(ms);
            draw(s);
            Refresh();
            if (Aborted()) {
                Cut(true);
                return false;
            }
            WaitUntilTick(e_.platform, deadline);
        }
        return true;
    }

    void Blinds(bool vertical);
    void SoftWipe();
    void Circle();
    void RandomTiles();
    void QuickCrossFade();
    void Interlaced(bool rows);
    void CrossFade(int step, int period);
    void GrowingSquares(int cell, int steps);
    void GradientWipe();
    void RandomRowHalves();
    void ColourConvergence();
    void DiagonalStripes();
    void DitherFade();
    void Doors();
    void Push();
    void MosaicOutIn();
    void Shaped(int kind);
    void BrighteningStar();

    TForm1& e_;
    Surface& screen_;
    Surface& frame_;
    Surface& prev_;
    Surface& work_;
};

void Transition::Blinds(bool vertical) {
    // Each of the 16 steps reveals one more line of every 16-pixel band, 50 bands across or 38
    // down.
    DeadlineSteps(16, vertical ? 15 : 20, [&](int s) {
        if (vertical)
            for (int k = 0; k < 50; ++k) Copy(16 * k + s, 0, 1, kH);
        else
            for (int k = 0; k < 38; ++k) Copy(0, 16 * k + s, kW, 1);
    });
}

void Transition::SoftWipe() {
    DeadlineSteps(70, 20, [&](int s) {
        for (int j = 0; j < 16; ++j) {
            // Band c shows its left 16 - j columns: it starts with one column at step c and is
            // full 15 steps later.
            const int c = s + j - 15;
            if (c >= 0 && c < 80) Copy(16 * c, 0, 16 - j, kH);
        }
    });
}

void Transition::Circle() {
    // The character centres are script variables: their distance is taken in 64 bits.
    const int64_t reach = std::max(std::abs(int64_t{e_.vars.S[sv::kLeftCentre]} - 400),
                                   std::abs(int64_t{e_.vars.S[sv::kRightCentre]} - 300)) +
                          500;
    // The radius is 5 + 10s at step s, one step per 20 ms. Example: reach 900 gives (900 - 5 + 9)
    // / 10 = 90 steps, radii 5 to 895; the cap keeps steps at most 10000.
    const int steps = static_cast<int>((std::min<int64_t>(reach, 100000) - 5 + 9) / 10);
    DeadlineSteps(steps, 20, [&](int s) {
        CircleSpans(5 + 10 * s, [&](int row, int a, int b) { Copy(a, row, b - a + 1, 1); });
    });
}

void Transition::RandomTiles() {
    CopySurface(prev_, work_);
    std::array<int, 100> tiles;
    for (int i = 0; i < 100; ++i) tiles[static_cast<size_t>(i)] = i;
    for (int i = 0; i < 100; ++i)
        std::swap(tiles[static_cast<size_t>(i)], tiles[static_cast<size_t>(e_.rng.Next() % 100)]);
    constexpr int kEmpty = -1;
    std::array<int, 132> sequence;
    sequence.fill(kEmpty);
    // Sixteen empty entries lead the shuffled tiles, and entry s + k is drawn at level 16k. Each
    // tile therefore goes through levels 256, 240, ... 0 on successive steps, and entry 115, the
    // last tile, reaches 0 at step 115.
    std::copy(tiles.begin(), tiles.end(), sequence.begin() + 16);
    auto draw = [&](int entry, int level) {
        if (entry < 0 || entry >= 132 || sequence[static_cast<size_t>(entry)] == kEmpty) return;
        const int t = sequence[static_cast<size_t>(entry)];
        const int x = t % 10 * kTileWidth;
        const int y = t / 10 * kTileHeight;
        BlendTile(prev_, frame_, x, y, level, work_);
        CopyRect(work_, x, y, kTileWidth, kTileHeight, screen_, x, y);
    };
    e_.clock.Reset();
    for (int s = 0; s < 116;) {
        // The four entries just behind the window are drawn at level 0 again, so a tile that a
        // late step jumped past still ends at level 0.
        if (s >= 4)
            for (int k = s - 3; k <= s; ++k) draw(k, 0);
        for (int k = 0; k <= 16; ++k) draw(s + k, 16 * k);
        Refresh();
        if (Aborted()) return Cut(true);
        s += e_.clock.WaitPeriod(20);
    }
}

void Transition::QuickCrossFade() {
    e_.clock.Reset();
    // Blended straight onto the screen: a copy through the work surface would cost as much as
    // the blend.
    for (int w = 48; w < 256;) {
        for (int y = 0; y < kH; ++y)
            BlendRows(prev_.Row(y), frame_.Row(y), kW * 3 / 8, BlendWeight{w}, screen_.Row(y));
        Refresh();
        // The weight rises 16 per 10 ms period from 48, about 13 periods to 256; the loop has no
        // abort check, only the cut flag afterwards.
        w += 16 * e_.clock.WaitPeriod(10);
    }
    if (Aborted()) e_.vars.S[sv::kTransitionCut] = 1;
}

void Transition::Interlaced(bool rows) {
    const int limit = rows ? kH : kW;
    int pos = 0;
    // Five line pairs per step come in from both edges: the top edge takes even offsets and the
    // bottom edge takes 599 or 799 downwards in odd ones, so 60 or 80 steps cover every line.
    DeadlineSteps(limit / 10, rows ? 15 : 10, [&](int) {
        for (int i = 0; i < 5 && pos < limit; ++i, pos += 2) {
            if (rows) {
                Copy(0, pos, kW, 1);
                Copy(0, kH - 1 - pos, kW, 1);
            } else {
                Copy(pos, 0, 1, kH);
                Copy(kW - 1 - pos, 0, 1, kH);
            }
        }
    });
}

void Transition::CrossFade(int step, int period) {
    e_.clock.Reset();
    // The weight goes from 0 past 256 in steps of step per period: effect 9 takes about 22 periods
    // of 40 ms, effect 13 about 129 periods of 50 ms.
    for (int w = 0; w <= 256;) {
        BlendFramesInto(frame_, prev_, w, screen_);
        Refresh();
        e_.platform.PumpMessages();
        if (Aborted()) break;
        w += step * e_.clock.WaitPeriod(period);
    }
}

void Transition::GrowingSquares(int cell, int steps) {
    const int halfCell = cell / 2;
    const int rows = (kH + cell - 1) / cell;
    DeadlineSteps(steps, 30, [&](int t) {
        for (int k = 0; k < halfCell; ++k) {
            const int half = halfCell - k;
            // A cell on diagonal i + j = D gets a 2-pixel square at about step D and its full size
            // halfCell - 1 steps later; smaller k means a larger square, so the squares spread
            // from the top-left.
            const int d = t + k - (halfCell - 1) - (cell == 64 ? 1 : 0);
            for (int j = 0; j < rows; ++j) {
                const int i = d - j;
                if (i < 0 || i >= 25) continue;
                const int cx = cell * i + halfCell;
                const int cy = cell * j + halfCell;
                Copy(cx - half, cy - half, 2 * half, 2 * half);
            }
        }
    });
}

void Transition::GradientWipe() {
    CopySurface(prev_, work_);
    constexpr int kBand = 288;
    // Mask bytes are 0 for the band's first 32 pixels, then rise from 0 to 255 over the next 256;
    // the band starts 280 left of the screen and moves 8 pixels per 20 ms period.
    std::array<uint8_t, kBand * 3> mask{};
    for (int i = 32; i < kBand; ++i) std::fill_n(mask.begin() + 3 * i, 3, uint8_t(i - 32));
    e_.clock.Reset();
    for (int x = -280; x < kW;) {
        const int from = std::max(x, 0);
        const int to = std::min(x + kBand, kW);
        if (to > from) {
            // m is offset so that mask entry 0 stays at column x, also when x is negative and the
            // band is clipped.
            const uint8_t* m = mask.data() + 3 * (from - x);
            for (int y = 0; y < kH; ++y)
                MaskBlend(frame_.Row(y) + 3 * from, prev_.Row(y) + 3 * from, to - from, m,
                          work_.Row(y) + 3 * from);
        }
        Show(work_);
        if (Aborted()) return Cut(true);
        x += 8 * e_.clock.WaitPeriod(20);
    }
}

void Transition::RandomRowHalves() {
    std::array<int, kH> cut;
    // Each row gets a random split column from 20 to 619; its two pieces are the part left of the
    // split and the rest.
    for (int& c : cut) c = e_.rng.Next() % 600 + 20;
    std::array<int, 2 * kH> pieces;
    for (int i = 0; i < 2 * kH; ++i) pieces[static_cast<size_t>(i)] = i;
    for (int k = 0; k < 2 * kH; ++k)
        std::swap(pieces[static_cast<size_t>(k)],
                  pieces[static_cast<size_t>(2 * (e_.rng.Next() % 600))]);
    for (int step = 0; step < 50; ++step) {
        for (int i = 0; i < 24; ++i) {
            const int piece = pieces[static_cast<size_t>(step * 24 + i)];
            const int y = piece / 2;
            const int c = cut[static_cast<size_t>(y)];
            if (piece % 2 == 0)
                Copy(0, y, c, 1);
            else
                Copy(c, y, kW - c, 1);
        }
        Refresh();
        if (Aborted()) return Cut(true);
        WaitFor(e_.platform, 20);
    }
}

void Transition::ColourConvergence() {
    for (int s = -124; s < 664; s += 8) {
        for (int y = std::max(s, 0); y < std::min(s + 128, kH); ++y) {
            uint8_t* p = prev_.Row(y);
            const uint8_t* f = frame_.Row(y);
            for (int i = 0; i < kW * 3; ++i) {
                // Up by 16 but not past the target, or down by 16 but not below it.
                const int up = std::min(p[i] + 16, int{f[i]});
                // A byte moves at most 16 toward its target per pass. The 128-row band sweeps down
                // 8 rows per pass, giving each row 16 passes, enough for the full 0-255 range, and
                // prev_ ends equal to the frame.
                p[i] = static_cast<uint8_t>(std::max(up, p[i] - 16));
            }
        }
        Show(prev_);
        e_.platform.PumpMessages();
        if (Aborted()) return Cut(true);
    }
}

void Transition::DiagonalStripes() {
    for (int t = 0; t < 95; ++t) {
        // Stripe d, shifted left by y for the diagonal, widens by one pixel per step up to 20;
        // stripes are drawn into prev_, which is shown and waited on only at odd steps.
        const uint32_t deadline = Deadline(30);
        for (int k = 0; k < 20; ++k) {
            const int width = 20 - k;
            const int d = t + k - 19;
            for (int y = 0; y < kH; ++y)
                CopyRect(frame_, 20 * d - y, y, width, 1, prev_, 20 * d - y, y);
        }
        if (t % 2 == 1) {
            Show(prev_);
            if (Aborted()) return Cut(true);
            WaitUntilTick(e_.platform, deadline);
        }
    }
}

void Transition::DitherFade() {
    CopySurface(prev_, work_);
    // The script value gives the number of levels when it is 1 to 128, otherwise 16. Example with
    // 16 levels, level 4: old 200 and new 40 give (40*4 + 200*12) / 16 = 160.
    const int s016 = e_.vars.S[sv::kTransitionSteps];
    const int levels = s016 >= 1 && s016 <= 128 ? s016 : 16;
    std::vector<uint8_t> table(256 * 256);
    constexpr int kStart[4] = {0, 1, 1, 0};
    for (int i = 1; i <= levels; ++i) {
        for (int o = 0; o < 256; ++o)
            for (int n = 0; n < 256; ++n)
                table[static_cast<size_t>(o * 256 + n)] =
                    static_cast<uint8_t>((n * i + o * (levels - i)) / levels);
        // Each level is laid down in four 50 ms passes of a 2x2 pattern: even rows with even
        // columns, odd rows with odd columns, then the two mixed cases.
        for (int m = 0; m < 4; ++m) {
            const uint32_t deadline = Deadline(50);
            for (int y = m % 2; y < kH; y += 2) {
                const uint8_t* o = prev_.Row(y);
                const uint8_t* n = frame_.Row(y);
                uint8_t* w = work_.Row(y);
                for (int x = kStart[m]; x < kW; x += 2)
                    for (int c = 3 * x; c < 3 * x + 3; ++c)
                        w[c] = table[static_cast<size_t>(o[c] * 256 + n[c])];
            }
            Show(work_);
            if (Aborted()) return Cut(false);
            WaitUntilTick(e_.platform, deadline);
        }
    }
}

void Transition::Doors() {
    e_.clock.Reset();
    for (int w = 32; w < 401;) {
        // The frame's w columns on either side of the centre go to the two screen edges, 32 more
        // every 40 ms; Run's final ShowFrame draws the full picture.
        CopyRect(frame_, 400 - w, 0, w, kH, screen_, 0, 0);
        CopyRect(frame_, 400, 0, w, kH, screen_, kW - w, 0);
        Refresh();
        if (Aborted()) return Cut(true);
        w += 32 * e_.clock.WaitPeriod(40);
    }
}

void Transition::Push() {
    e_.clock.Reset();
    for (int x = 0; x < kW;) {
        // The new picture's right x columns enter at the left while the old one is pushed right by
        // x.
        CopyRect(frame_, kW - x, 0, x, kH, screen_, 0, 0);
        CopyRect(prev_, 0, 0, kW - x, kH, screen_, x, 0);
        Refresh();
        if (Aborted()) return Cut(true);
        x += 20 * e_.clock.WaitPeriod(15);
    }
}

void Transition::MosaicOutIn() {
    constexpr int kBlocks[10] = {2, 3, 4, 6, 8, 12, 16, 20, 28, 40};
    e_.clock.Reset();
    // The old picture coarsens through the block sizes and the new one refines back; late periods
    // skip sizes.
    for (int i = 0; i < 10;) {
        Mosaic(prev_, kBlocks[i], work_);
        Show(work_);
        if (Aborted()) return Cut(true);
        i += e_.clock.WaitPeriod(80);
    }
    for (int i = 9; i >= 0;) {
        Mosaic(frame_, kBlocks[i], work_);
        Show(work_);
        if (Aborted()) return Cut(true);
        i -= e_.clock.WaitPeriod(80);
    }
}

void Transition::Shaped(int kind) {
    // TransitionMask gains 16 wherever the shapes drawn so far reach, once per sub-step, so a
    // pixel turns new 16 sub-steps after the growing shape first covers it.
    Surface transitionMask(kW, kH);
    Surface shapeLayer(kW, kH);
    constexpr uint8_t kShapeGrey = 16;
    // Kinds 21 (disc) and 22 (star) grow from 5 to 550 by 5; kind 23, two opposite 40-degree
    // wedges of radius 600, turns from 0 to 250 degrees by 4.
    int parameter = kind == 23 ? 0 : 5;
    const int step = kind == 23 ? 4 : 5;
    const int end = kind == 23 ? 250 : 550;
    auto drawShape = [&](int p) {
        if (kind == 21) {
            FillDisc(shapeLayer, p, kShapeGrey);
        } else if (kind == 22) {
            FillPolygon(shapeLayer, Star(p, p / 2, p), kShapeGrey);
        } else {
            auto at = [](double b) { return Polar(600, b); };
            FillPolygon(shapeLayer, {{400, 300}, at(p), at(p + 40)}, kShapeGrey);
            FillPolygon(shapeLayer, {{400, 300}, at(p + 180), at(p + 220)}, kShapeGrey);
        }
    };
    e_.clock.Reset();
    int n = 1;
    for (;;) {
        // After a stall, no more shapes than it takes to reach the end.
        n = std::min(n, (end - parameter) / step + 1);
        for (int i = 0; i < n; ++i) {
            drawShape(parameter);
            AddSaturate(transitionMask, shapeLayer, transitionMask);
            parameter += step;
        }
        MaskFramesInto(prev_, frame_, transitionMask, work_);
        Show(work_);
        if (Aborted()) return Cut(false);
        // n counts the 40 ms periods just passed: one shape per frame on time, more after a stall;
        // the loop ends after showing the frame in which the parameter reached its end.
        n = e_.clock.WaitPeriod(40);
        if (parameter >= end) return;
    }
}

void Transition::BrighteningStar() {
    Surface transitionMask(kW, kH);
    int r = 5, q = 0;
    e_.clock.Reset();
    while (r < 660) {
        transitionMask.Fill(0, 0, 0);
        // The star is redrawn each frame at grey r / 2: radius 5 gives 2, and from 510 on the grey
        // stays 255; its inner radius is (r + q) / 2, with q gaining n + 2 per frame.
        const uint8_t grey = static_cast<uint8_t>(std::min(r / 2, 255));
        FillPolygon(transitionMask, Star(r, (r + q) / 2, r), grey);
        MaskFramesInto(prev_, frame_, transitionMask, work_);
        Show(work_);
        if (Aborted()) return Cut(false);
        const int n = e_.clock.WaitPeriod(40);
        q += n + 2;
        r += 5 * n;
    }
}

void Transition::Run(int n) {
    switch (n) {
        case 0:
            break;
        case 1:
            Blinds(true);
            break;
        case 2:
            Blinds(false);
            break;
        case 3:
            SoftWipe();
            break;
        case 4:
            Circle();
            break;
        case 5:
            RandomTiles();
            break;
        case 6:
            QuickCrossFade();
            break;
        case 7:
            Interlaced(true);
            break;
        case 8:
            Interlaced(false);
            break;
        case 9:
            CrossFade(12, 40);
            break;
        case 10:
            GrowingSquares(64, 57);
            break;
        case 11:
            GrowingSquares(32, 59);
            break;
        case 12:
            GradientWipe();
            break;
        case 13:
            CrossFade(2, 50);
            break;
        case 14:
            RandomRowHalves();
            break;
        case 15:
            ColourConvergence();
            break;
        case 16:
            DiagonalStripes();
            break;
        case 17:
            DitherFade();
            break;
        case 18:
            Doors();
            break;
        case 19:
            Push();
            break;
        case 20:
            MosaicOutIn();
            break;
        case 21:
        case 22:
        case 23:
            Shaped(n);
            break;
        case 24:
            BrighteningStar();
            break;
        default:
            return;  // above 24: the next repaint shows the frame
    }
    // Every effect ends on the exact new frame, also when dropped frames skipped its last
    // pieces.
    ShowFrame();
}

}  // namespace

void RunTransition(TForm1& e, int n) {
    Modes& m = e.modes;
    HeldFlag::Scope busy(m.ModalBusy);
    m.EffectRunning = true;
    m.AbortRequest = kAbortNone;
    e.vars.S[sv::kTransitionCut] = 0;
    if (n < 0 || e.settings.GMode != 0 || m.SkipState != kSkipOff) n = 0;
    Transition(e).Run(n);
    // In full-screen text mode the new frame is copied to PrevFrameSurface, the picture the next
    // effect starts from.
    if (e.vars.S[sv::kFullScreenText] != 0)
        CopySurface(e.surfaces.FrameSurface, e.surfaces.PrevFrameSurface);
    RestoreTextFont(e);
    m.EffectRunning = false;
}

}  // namespace tavrin
