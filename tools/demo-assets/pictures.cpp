/*
 * Draws every picture the demo ships, built from shape functions, gradients and noise, and returns
 * each one as a named surface. Small painters such as Hills, Tree and Lantern draw into a Canvas
 * in call order, so each later call covers the earlier ones. Scene functions combine these
 * painters on an 800 x 600 canvas. Many system sheets stack a colour image over a grey coverage
 * image in one surface. DrawAllPictures must add the backgrounds and event pictures before
 * ViewerPictures, because Sheet looks thumbnails up by name in the list built so far.
 */
#include "pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace demo {
namespace {

// Size of every full-screen picture. Character sprites keep kH as their height but use the
// narrower kCharW as their width.
constexpr int kW = 800, kH = 600;
constexpr float kPi = 3.14159265358979f;

// The demo's palette: a dusk garden.
constexpr Colour kIndigo = Hex(0x2B2D5C);
constexpr Colour kDeepNight = Hex(0x0B1030);
constexpr Colour kLavender = Hex(0x8E7CC3);
constexpr Colour kAmber = Hex(0xF2B36B);
constexpr Colour kRose = Hex(0xE48A8A);
constexpr Colour kSage = Hex(0x7FA37A);
constexpr Colour kCream = Hex(0xF4ECD8);
constexpr Colour kCharcoal = Hex(0x2A2630);
constexpr Colour kGold = Hex(0xD9B66A);
constexpr Colour kWhite = Hex(0xFFFFFF);

// Shortens the int-to-float casts that almost every coordinate below needs.
float F(int v) {
    return static_cast<float>(v);
}

// Box covering the whole canvas, for fills whose shape may reach any pixel.
Box Whole(const Canvas& c) {
    return {0, 0, F(c.Width()), F(c.Height())};
}

// A ridge line: the area below a sum of sines.
void Hills(Canvas& c, float base, float amp, float freq, float phase, Colour top, Colour bottom,
           uint32_t seed) {
    // The polygon starts and ends 10 pixels beyond the sides and below the bottom, so the filled
    // area shows no edge there. The ridge itself is sampled every 8 pixels from x = -10 to width +
    // 10.
    std::vector<Vec> pts;
    pts.push_back({-10, F(c.Height()) + 10});
    for (int x = -10; x <= c.Width() + 10; x += 8) {
        const float fx = F(x);
        // The two sines are weighted 0.6 and 0.4, so their sum stays within ±1 and the ridge
        // swings at most amp above or below base. The noise term then raises it by 0.3 amp times
        // the noise value; screen y grows downwards.
        const float y = base -
                        amp * (0.6f * std::sin(fx * freq + phase) +
                               0.4f * std::sin(fx * freq * 2.3f + phase * 1.7f)) -
                        amp * 0.3f * Noise(fx / 40.0f, 0, seed);
        pts.push_back({fx, y});
    }
    pts.push_back({F(c.Width()) + 10, F(c.Height()) + 10});
    // The gradient starts at base - amp, the highest point the sines alone reach, and ends at the
    // canvas bottom.
    Fill(c, Whole(c), Polygon(pts), Vertical(base - amp, F(c.Height()), {top, bottom}), 1.5f);
}

void Stars(Canvas& c, int count, float maxY, uint32_t seed, float brightness) {
    // A local linear congruential generator makes the star field depend only on seed. next() takes
    // the state's top 24 bits and divides by 2^24, which gives a value in [0, 1).
    uint32_t s = seed;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    };
    for (int i = 0; i < count; ++i) {
        // Three draws per star give the position and a size key k. A fourth draw inside the Fill
        // call mixes the star's tint.
        const float x = next() * F(c.Width()), y = next() * maxY, k = next();
        // Stars fade towards maxY: fade is 1 at the top and 0.3 at y = maxY, so y = maxY / 2 gives
        // 0.65.
        const float fade = 1.0f - y / maxY * 0.7f;
        // The radius runs from 0.6 (k = 0) to just under 2.0 (k near 1). Squaring k keeps most
        // stars small: k = 0.5 gives 0.95.
        const float r = 0.6f + k * k * 1.4f;
        Fill(c, BoundsOfCircle(x, y, r), Circle(x, y, r), Mix(kWhite, Hex(0xFFF2C8), next()), 1.0f,
             brightness * fade * (0.4f + 0.6f * k));
        // Only stars with k above 0.93, roughly 7 in 100, get a halo.
        if (k > 0.93f) Glow(c, x, y, 9, Hex(0xCFD8FF), 0.35f * brightness);
    }
}

void Moon(Canvas& c, float x, float y, float r) {
    // The glow comes first so the disc covers its centre. The radial gradient's centre is shifted
    // 0.3 r up and left, which lights that side of the moon.
    Glow(c, x, y, r * 5, Hex(0x9FB0E8), 0.35f);
    Fill(c, BoundsOfCircle(x, y, r), Circle(x, y, r),
         Radial(x - r * 0.3f, y - r * 0.3f, r * 1.6f, Hex(0xFFFBEA), Hex(0xE6DCC0)));
    // Crater offsets and radii are fractions of r, so they scale with the moon. Each is drawn at
    // half opacity with softness 2.
    for (auto [dx, dy, rr] :
         {std::tuple{0.3f, 0.1f, 0.22f}, {-0.35f, 0.35f, 0.15f}, {0.05f, -0.4f, 0.12f}}) {
        Fill(c, BoundsOfCircle(x + dx * r, y + dy * r, rr * r),
             Circle(x + dx * r, y + dy * r, rr * r), Hex(0xD8CDB0), 2.0f, 0.5f);
    }
}

void Cloud(Canvas& c, float x, float y, float s, Colour light, Colour shade, float opacity) {
    // Three overlapping ellipses make the puff, all scaled by s. The fill box (70 s each side,
    // from 45 s above y to 20 s below) bounds them.
    Sdf shape = Ellipse(x, y, 60 * s, 18 * s);
    shape = Union(shape, Ellipse(x - 30 * s, y - 10 * s, 32 * s, 20 * s));
    shape = Union(shape, Ellipse(x + 18 * s, y - 16 * s, 36 * s, 24 * s));
    Fill(c, {x - 70 * s, y - 45 * s, x + 70 * s, y + 20 * s}, shape,
         Vertical(y - 40 * s, y + 18 * s, {light, shade}), 4.0f * s, opacity);
}

// A round-crowned tree: trunk and a cluster of leaf masses shaded from the light side.
void Tree(Canvas& c, float x, float ground, float s, Colour leaf, Colour dark, uint32_t seed) {
    // Trunk: a rounded bar 16 s wide rising 120 s from the ground. The leaf masses drawn after it
    // cover its top.
    Fill(c, {x - 12 * s, ground - 120 * s, x + 12 * s, ground},
         RoundBox(x - 8 * s, ground - 120 * s, x + 8 * s, ground, 3 * s), Hex(0x5A4636));
    // The crown has its own generator, with constants that differ from Stars, so the layout of the
    // leaf masses depends only on seed.
    uint32_t k = seed;
    for (int i = 0; i < 7; ++i) {
        k = k * 1103515245u + 12345u;
        // The upper state bits modulo 100, minus 50, give -50..49, and this is scaled by 0.9 s. oy
        // comes from a second step and gives -30..29 times s.
        const float ox = (F(static_cast<int>(k >> 16) % 100) - 50) * 0.9f * s;
        k = k * 1103515245u + 12345u;
        const float oy = (F(static_cast<int>(k >> 16) % 60) - 30) * s;
        // r reuses the second state shifted by 8 and gives 38..57 times s. Each mass sits 150 s
        // above the ground, plus oy.
        const float r = (38 + F(static_cast<int>(k >> 8) % 20)) * s;
        const float cx = x + ox, cy = ground - 150 * s + oy;
        Fill(
            c, BoundsOfCircle(cx, cy, r), Circle(cx, cy, r),
            [=](float px, float py) {
                // t runs from 0 at the top of the circle to 1 at its bottom, so each mass darkens
                // downwards. Noise then adds up to 35% more of the dark colour as texture.
                const float t = std::clamp((py - cy + r) / (2 * r), 0.0f, 1.0f);
                const float n = Noise(px / 9, py / 9, seed + 7);
                return Mix(Mix(leaf, dark, t), dark, n * 0.35f);
            },
            2.0f);
    }
}

void Hedge(Canvas& c, float y0, float y1, Colour leaf, Colour dark, uint32_t seed) {
    // The polygon begins and ends at y1. Its top edge is sampled every 6 px from x = -5 to past
    // the right edge, and noise plus a sine make that edge irregular.
    std::vector<Vec> pts{{-5, y1}};
    for (int x = -5; x <= c.Width() + 5; x += 6) {
        pts.push_back({F(x), y0 + 10 * Noise(F(x) / 30, 0, seed) + 4 * std::sin(F(x) / 13)});
    }
    pts.push_back({F(c.Width()) + 5, y1});
    Fill(c, {0, y0 - 10, F(c.Width()), y1}, Polygon(pts), [=](float px, float py) {
        const float n = Noise(px / 7, py / 7, seed);
        // Shade deepens from leaf at y0 to dark at y1. Noise then darkens further, by up to 40% of
        // its value.
        return Mix(Mix(leaf, dark, (py - y0) / (y1 - y0)), dark, n * 0.4f);
    });
}

void Flowers(Canvas& c, Box area, int count, std::vector<Colour> colours, uint32_t seed,
             float size) {
    // Same generator as Stars: each next() gives a value in [0, 1) from the top 24 bits of the
    // state.
    uint32_t s = seed;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    };
    for (int i = 0; i < count; ++i) {
        const float x = area.x0 + next() * (area.x1 - area.x0);
        const float y = area.y0 + next() * (area.y1 - area.y0);
        // next() stays below 1, so the product gives an index from 0 to size - 1, and the modulo
        // also bounds it. colours must not be empty.
        const Colour col =
            colours[static_cast<size_t>(next() * F(static_cast<int>(colours.size()))) %
                    colours.size()];
        // Flowers grow down the area, from 0.6 times a random base at the top edge to almost 1.0
        // at the bottom, so nearer ones look bigger. The +1 keeps the divisor above zero even for
        // a flat area.
        const float r =
            size * (0.7f + 0.6f * next()) * (0.6f + 0.4f * (y - area.y0) / (area.y1 - area.y0 + 1));
        // Five petals 72 degrees apart, each turned by its own random 0..1 radian so no two
        // flowers match. Petal circles sit 0.8 r out with radius 0.6 r, inside their 1.7 r bounds.
        // The yellow centre is drawn last, over them.
        for (int p = 0; p < 5; ++p) {
            const float a = F(p) * 2 * kPi / 5 + next();
            Fill(c, BoundsOfCircle(x + std::cos(a) * r, y + std::sin(a) * r, r * 0.7f),
                 Circle(x + std::cos(a) * r * 0.8f, y + std::sin(a) * r * 0.8f, r * 0.6f), col);
        }
        Fill(c, BoundsOfCircle(x, y, r * 0.4f), Circle(x, y, r * 0.35f), Hex(0xF7D96B));
    }
}

void Lantern(Canvas& c, float x, float y, float s, float glow) {
    // The halo is drawn first and only for positive glow, so an unlit lantern is just its body.
    if (glow > 0) Glow(c, x, y, 140 * s, Hex(0xFFB057), 0.55f * glow);
    // Hanging string: a thin capsule from 90 s above the centre to the top cap.
    Fill(c, {x - 2 * s, y - 90 * s, x + 2 * s, y - 25 * s},
         Capsule({x, y - 90 * s}, {x, y - 26 * s}, 1.5f * s), kCharcoal);
    Fill(c, BoundsOfCircle(x, y, 30 * s), Ellipse(x, y, 22 * s, 28 * s),
         Radial(x, y - 5 * s, 30 * s, Hex(0xFFF0C0), Hex(0xE0703A)));
    // Four rib bands at dy = -18, -6, 6 and 18 (times s). Each thin bar is intersected with the
    // body ellipse, so no rib reaches past the lantern's outline.
    for (float dy : {-18.0f, -6.0f, 6.0f, 18.0f}) {
        Fill(c, {x - 24 * s, y + dy * s - 2, x + 24 * s, y + dy * s + 2},
             Intersect(
                 Ellipse(x, y, 22 * s, 28 * s),
                 RoundBox(x - 30 * s, y + (dy - 0.8f) * s, x + 30 * s, y + (dy + 0.8f) * s, 0.5f)),
             Hex(0xB85A30), 1.0f, 0.6f);
    }
    // Top and bottom caps are drawn last, over the ends of the body.
    Fill(c, {x - 10 * s, y - 34 * s, x + 10 * s, y - 24 * s},
         RoundBox(x - 9 * s, y - 33 * s, x + 9 * s, y - 25 * s, 2), kCharcoal);
    Fill(c, {x - 10 * s, y + 24 * s, x + 10 * s, y + 34 * s},
         RoundBox(x - 9 * s, y + 25 * s, x + 9 * s, y + 33 * s, 2), kCharcoal);
}

void RoseArch(Canvas& c, float cx, float ground, float w, float h, Colour frame, Colour leaf,
              bool roses) {
    // The arch is two posts topped by a half-circle of radius w / 2. The inner shape is 14 px
    // narrower on each side and runs 20 px below the ground, so subtracting it leaves an open
    // frame with no bar along the ground.
    const float top = ground - h;
    Sdf outer = Union(RoundBox(cx - w / 2, top + w / 2, cx + w / 2, ground, 2),
                      Circle(cx, top + w / 2, w / 2));
    Sdf inner = Union(RoundBox(cx - w / 2 + 14, top + w / 2, cx + w / 2 - 14, ground + 20, 2),
                      Circle(cx, top + w / 2, w / 2 - 14));
    Fill(c, {cx - w / 2 - 4, top - 4, cx + w / 2 + 4, ground}, Subtract(outer, inner), frame, 1.2f);
    // Climbing leaves along the frame.
    for (int i = 0; i < 46; ++i) {
        // t steps from 0 to 1 over the 46 leaves: 0..0.35 climbs the left post, 0.35..0.65 follows
        // the arc, and 0.65..1 comes down the right post. i = 0 puts a leaf at the foot of the
        // left post; i = 45 puts one at the foot of the right post, since top + w/2 + (h - w/2) =
        // ground.
        const float t = F(i) / 45.0f;
        float px, py;
        if (t < 0.35f) {
            px = cx - w / 2 + 7;
            py = ground - t / 0.35f * (h - w / 2);
        } else if (t < 0.65f) {
            // a sweeps from pi down to 0, carrying the leaves from the left post over the top to
            // the right. The 7 px inset centres them on the 14 px frame.
            const float a = kPi * (1 - (t - 0.35f) / 0.3f);
            px = cx + std::cos(a) * (w / 2 - 7);
            py = top + w / 2 - std::sin(a) * (w / 2 - 7);
        } else {
            px = cx + w / 2 - 7;
            py = top + w / 2 + (t - 0.65f) / 0.35f * (h - w / 2);
        }
        // Leaf radius is 7 plus 4 times the noise value. The noise seeds 9 and 4 are fixed, so
        // every arch gets the same leaf pattern whatever else it is given.
        const float r = 7 + 4 * Noise(F(i), 0.5f, 9);
        Fill(c, BoundsOfCircle(px, py, r), Circle(px, py, r),
             Mix(leaf, kCharcoal, 0.3f * Noise(F(i), 3, 4)), 1.5f);
        // Roses sit on leaves 1, 5, 9 and so on up to 45, twelve in all.
        if (roses && i % 4 == 1)
            Fill(c, BoundsOfCircle(px + 3, py - 2, 5), Circle(px + 3, py - 2, 4.5f), kRose);
    }
}

void Greenhouse(Canvas& c, float x0, float y0, float x1, float y1, Colour glass, Colour frame,
                float light) {
    // The walls take the lower 65% of the height. The gable rises from roof up to y0 at the
    // centre.
    const float roof = y0 + (y1 - y0) * 0.35f;
    std::vector<Vec> shape{{x0, y1}, {x0, roof}, {(x0 + x1) / 2, y0}, {x1, roof}, {x1, y1}};
    Fill(c, {x0, y0, x1, y1}, Polygon(shape), Vertical(y0, y1, {Mix(glass, kWhite, 0.35f), glass}),
         1.0f, 0.85f);
    if (light > 0) Glow(c, (x0 + x1) / 2, (roof + y1) / 2, (x1 - x0) * 0.6f, Hex(0xFFD27A), light);
    // Six mullions at fifths of the width; the 0.1 slack lets the float steps still reach x1. Each
    // top follows the roof slope: roof at x0 and x1, y0 at the centre.
    for (float x = x0; x <= x1 + 0.1f; x += (x1 - x0) / 5) {
        const float top = x <= (x0 + x1) / 2 ? roof - (roof - y0) * (x - x0) / ((x1 - x0) / 2)
                                             : roof - (roof - y0) * (x1 - x) / ((x1 - x0) / 2);
        Fill(c, {x - 3, top, x + 3, y1}, Capsule({x, top}, {x, y1}, 1.6f), frame);
    }
    // The eave bar, the two rafters and the sill are drawn after the mullions so they sit over
    // them.
    Fill(c, {x0, roof - 3, x1, roof + 3}, Capsule({x0, roof}, {x1, roof}, 1.6f), frame);
    Fill(c, {x0, y0, (x0 + x1) / 2, roof}, Capsule({x0, roof}, {(x0 + x1) / 2, y0}, 2.0f), frame);
    Fill(c, {(x0 + x1) / 2, y0, x1, roof}, Capsule({(x0 + x1) / 2, y0}, {x1, roof}, 2.0f), frame);
    Fill(c, {x0, y1 - 3, x1, y1 + 3}, Capsule({x0, y1}, {x1, y1}, 2.2f), frame);
}

void Pond(Canvas& c, float cx, float cy, float rx, float ry, Colour water, Colour sky) {
    // The stone rim is an ellipse 8 px wider and 3 px lower than the water. It is drawn first, so
    // the water covers all of it except its edge.
    Fill(c, {cx - rx - 8, cy - ry - 8, cx + rx + 8, cy + ry + 8},
         Ellipse(cx, cy + 3, rx + 8, ry + 6), Hex(0x8A8478), 2.0f);
    Fill(
        c, {cx - rx, cy - ry, cx + rx, cy + ry}, Ellipse(cx, cy, rx, ry),
        [=](float x, float y) {
            // t runs from 0 at the top of the water to 1 at the bottom, blending sky reflection at
            // the far edge into the water colour near. ripple adds up to 8% white in wavy
            // horizontal bands.
            const float t = (y - cy + ry) / (2 * ry);
            const float ripple = 0.5f + 0.5f * std::sin(y * 0.9f + 2 * Noise(x / 25, y / 6, 3));
            return Mix(Mix(sky, water, t), kWhite, 0.08f * ripple);
        },
        1.5f);
    // Lily pads.
    for (auto [dx, dy] : {std::pair{-0.4f, 0.1f}, {0.3f, -0.2f}, {0.5f, 0.35f}}) {
        // Each lily pad is an ellipse with a wedge cut out towards the right. Positions are fixed
        // fractions of rx and ry.
        const float x = cx + dx * rx, y = cy + dy * ry;
        Fill(c, BoundsOfCircle(x, y, 14),
             Subtract(Ellipse(x, y, 14, 6), Polygon({{x, y}, {x + 16, y - 4}, {x + 16, y + 2}})),
             Hex(0x4E7A45), 1.2f);
    }
}

void Bench(Canvas& c, float x, float y, float s, Colour wood) {
    // Legs use the wood colour at 60% brightness.
    const Colour dark = Scale(wood, 0.6f);
    // Legs sit 10 s and 110 s from x; the seat is at y and the two back slats 18 s and 30 s above
    // it. Every size scales with s.
    for (float lx : {x + 10 * s, x + 110 * s}) {
        Fill(c, {lx - 4 * s, y, lx + 4 * s, y + 40 * s},
             RoundBox(lx - 3 * s, y, lx + 3 * s, y + 40 * s, 1), dark);
    }
    Fill(c, {x, y - 4 * s, x + 120 * s, y + 6 * s},
         RoundBox(x, y - 3 * s, x + 120 * s, y + 5 * s, 2), wood);
    for (float by : {y - 30 * s, y - 18 * s}) {
        Fill(c, {x, by - 4 * s, x + 120 * s, by + 4 * s},
             RoundBox(x + 2 * s, by - 3 * s, x + 118 * s, by + 3 * s, 2), wood);
    }
}

// Path of flat stones leading into the picture.
void StonePath(Canvas& c, float bottomX, float topX, float y0, float y1, uint32_t seed) {
    // Eleven stones from the bottom (t = 0) to the top (t = 1) of the path.
    for (int i = 0; i < 11; ++i) {
        const float t = F(i) / 10.0f;
        // y eases towards y0 as y = y1 - (y1 - y0)(1 - (1 - t)^2), so the gaps shrink up the path.
        // t = 0.5 already covers 75% of the height.
        const float y = y1 - (y1 - y0) * (1 - (1 - t) * (1 - t));
        const float x = bottomX + (topX - bottomX) * t + 12 * (Noise(F(i), 0, seed) - 0.5f);
        // Stones shrink from full size at the bottom to a quarter at the top, which gives the path
        // depth.
        const float s = 1.0f - 0.75f * t;
        Fill(
            c, {x - 50 * s, y - 20 * s, x + 50 * s, y + 20 * s}, Ellipse(x, y, 42 * s, 13 * s),
            [=](float px, float py) {
                return Mix(Hex(0xBDB6A8), Hex(0x8F887C), Noise(px / 6, py / 6, seed + 1));
            },
            1.5f);
    }
}

void GrassTexture(Canvas& c, float y0, float y1, Colour near, Colour far, uint32_t seed) {
    // Pixels are written directly, replacing what was there, so this must come before anything
    // drawn on the grass. Rows stop at y1 or at the canvas bottom, whichever comes first.
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1) && y < c.Height(); ++y) {
        // t is 0 at y0 and 1 at y1. The noise divisors grow with t, so the texture is finer at the
        // top and coarser near the bottom.
        const float t = (F(y) - y0) / (y1 - y0);
        for (int x = 0; x < c.Width(); ++x) {
            const float n = Noise(F(x) / (3 + 6 * t), F(y) / (2 + 3 * t), seed);
            // The base colour runs from far to near. Noise then darkens it towards 80% of itself,
            // by up to 0.6 of the noise value.
            c.At(x, y) = Mix(Mix(far, near, t), Scale(Mix(far, near, t), 0.8f), n * 0.6f);
        }
    }
}

// ---- backgrounds ---------------------------------------------------------------------------

void GardenScene(Canvas& c, bool highlightParts) {
    // Painter's order puts sky, clouds, hills, trees and grass first, then hedge, arch,
    // greenhouse, pond, path, flowers and bench, so nearer things land on top. GrassTexture
    // overwrites the lower rows from 290 down, including the gradient's tail and the tree trunks'
    // feet.
    VerticalGradient(c, {Hex(0x7DB4E0), Hex(0xB9DCF0), Hex(0xE9F3F2)}, 0, 300);
    Cloud(c, 180, 80, 1.2f, kWhite, Hex(0xDCE6F0), 0.9f);
    Cloud(c, 600, 120, 0.9f, kWhite, Hex(0xDCE6F0), 0.8f);
    Hills(c, 270, 25, 0.008f, 1.0f, Hex(0x9DB8A6), Hex(0x89A893), 2);
    Tree(c, 90, 300, 1.0f, Hex(0x6F9F5E), Hex(0x3F6B3E), 11);
    Tree(c, 720, 300, 1.2f, Hex(0x6F9F5E), Hex(0x3F6B3E), 12);
    GrassTexture(c, 290, 600, Hex(0x6E9E52), Hex(0x9CC27A), 5);
    Hedge(c, 262, 320, Hex(0x5E8F4A), Hex(0x355C31), 3);
    RoseArch(c, 400, 330, 120, 170, Hex(0xF1EEE6), Hex(0x4F7F42), true);
    // The parts version lights the greenhouse. The plain garden passes 0, so Greenhouse skips its
    // glow.
    Greenhouse(c, 560, 200, 760, 360, Hex(0xA9D3DD), Hex(0xF4F4EE), highlightParts ? 0.6f : 0.0f);
    Pond(c, 180, 470, 120, 45, Hex(0x3E6E86), Hex(0xA8D4EA));
    StonePath(c, 430, 400, 335, 600, 21);
    Flowers(c, {470, 380, 780, 450}, 60, {kRose, kWhite, Hex(0xF7D96B), kLavender}, 31, 5);
    Flowers(c, {20, 330, 330, 400}, 40, {kRose, kWhite, kLavender}, 32, 4);
    Bench(c, 560, 520, 1.2f, Hex(0xA0744E));
    if (highlightParts) {
        // The parts sheet's hover looks: the pond catches the light.
        Glow(c, 180, 470, 150, Hex(0xFFF3B0), 0.5f);
    }
    // The vignette comes last so it darkens every layer evenly.
    Vignette(c, 0.12f);
}

// Garden and GardenParts run the same scene code. The two pictures line up pixel for pixel and
// differ only where highlightParts adds light.
Canvas Garden() {
    Canvas c(kW, kH);
    GardenScene(c, false);
    return c;
}

Canvas GardenParts() {
    Canvas c(kW, kH);
    GardenScene(c, true);
    return c;
}

Canvas Sunset() {
    Canvas c(kW, kH);
    // Five-stop sky over rows 0..390. The sun's glow and disc come before the clouds and hills, so
    // the nearest ridges can cover its lower part.
    VerticalGradient(c, {kIndigo, Hex(0x6A4C8C), Hex(0xC86B85), kAmber, Hex(0xFFD9A0)}, 0, 390);
    Glow(c, 520, 360, 260, Hex(0xFFB070), 0.6f);
    Fill(c, BoundsOfCircle(520, 360, 48), Circle(520, 360, 46),
         Radial(520, 350, 50, Hex(0xFFF6D8), Hex(0xFFC070)), 1.5f);
    Cloud(c, 200, 150, 1.6f, Hex(0xF0A0A8), Hex(0x7A5A8C), 0.85f);
    Cloud(c, 640, 220, 1.1f, Hex(0xFFC8A0), Hex(0xA0607A), 0.8f);
    Cloud(c, 380, 90, 0.9f, Hex(0xC890B0), Hex(0x5A4A80), 0.7f);
    // Three ridges with bases 400, 450 and 520, each lower on screen and darker, layer the
    // distance.
    Hills(c, 400, 30, 0.006f, 0.4f, Hex(0x7A4F7A), Hex(0x6A4470), 4);
    Hills(c, 450, 40, 0.009f, 2.0f, Hex(0x4E3560), Hex(0x3C2A4E), 5);
    Hills(c, 520, 30, 0.011f, 3.5f, Hex(0x2E2040), Hex(0x1E1530), 6);
    // The tree and arch use near-black colours and no roses, so they read as silhouettes against
    // the sky.
    Tree(c, 140, 520, 1.3f, Hex(0x2A1E38), Hex(0x1A1226), 13);
    RoseArch(c, 610, 560, 110, 160, Hex(0x231A30), Hex(0x1C1428), false);
    Vignette(c, 0.2f);
    return c;
}

Canvas Night(bool lantern) {
    Canvas c(kW, kH);
    // The night sky spans rows 0..330. Stars are limited to the top 320 rows, and the moon is
    // drawn after them so it covers any star behind it.
    VerticalGradient(c, {kDeepNight, Hex(0x1A2150), kIndigo, Hex(0x3A3F6E)}, 0, 330);
    Stars(c, 260, 320, 77, 1.0f);
    Moon(c, 640, 110, 38);
    Hills(c, 300, 20, 0.007f, 1.2f, Hex(0x232A50), Hex(0x1C2244), 8);
    Tree(c, 90, 320, 1.1f, Hex(0x1D2A3E), Hex(0x121A2A), 14);
    GrassTexture(c, 310, 600, Hex(0x1C2C30), Hex(0x26344A), 15);
    Hedge(c, 280, 340, Hex(0x1E3038), Hex(0x101A22), 16);
    RoseArch(c, 400, 350, 120, 170, Hex(0x5A5E78), Hex(0x1E3034), true);
    Pond(c, 180, 480, 120, 45, Hex(0x141C3A), Hex(0x3A4A80));
    StonePath(c, 430, 400, 355, 600, 22);
    Bench(c, 560, 520, 1.2f, Hex(0x4A3A40));
    // The lantern appears only when asked. EventLantern builds on Night(false) and draws its own
    // larger lantern.
    if (lantern) Lantern(c, 300, 390, 1.0f, 1.0f);
    // Fireflies.
    for (int i = 0; i < 14; ++i) {
        // Firefly positions come from multiples reduced modulo fixed spans, not from a generator.
        // For example, i = 3 gives x = 80 + 411 = 491 and y = 360 + 13 = 373.
        const float x = 80 + F((i * 137) % 640), y = 360 + F((i * 71) % 200);
        Glow(c, x, y, 14, Hex(0xD8FF8A), 0.5f);
        Fill(c, BoundsOfCircle(x, y, 2), Circle(x, y, 1.6f), Hex(0xF4FFC8));
    }
    Vignette(c, 0.25f);
    return c;
}

Canvas Room() {
    Canvas c(kW, kH);
    // The wall gradient covers rows 0..430. The wainscot and the floor loop then paint over its
    // lower part.
    VerticalGradient(c, {Hex(0xE8D8C0), Hex(0xD8C4A8)}, 0, 430);
    // Wainscot and floor boards.
    Fill(c, {0, 360, 800, 430}, RoundBox(-10, 360, 810, 430, 0),
         Vertical(360, 430, {Hex(0xB89470), Hex(0x9C7A58)}));
    // Floor rows are written pixel by pixel, with each plank 34 rows tall. Each plank's first row
    // is a dark seam, and a butt joint falls where x + plank * 173 is a multiple of 260, so joints
    // shift from plank to plank. Plank 1, for example, has joints at x = 87, 347 and 607.
    for (int y = 430; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const int plank = (y - 430) / 34;
            // Offsetting the noise by 7 per plank gives each plank its own grain.
            const float n = Noise(F(x) / 60 + F(plank) * 7, F(y) / 3, 40);
            Colour wood = Mix(Hex(0xA77B52), Hex(0x8A5F3C), n);
            if ((y - 430) % 34 == 0 || (x + plank * 173) % 260 == 0) wood = Hex(0x6A4A30);
            c.At(x, y) = wood;
        }
    }
    // Window with the garden sky.
    Fill(c, {450, 80, 730, 340}, RoundBox(450, 80, 730, 340, 4), Hex(0xF2EADC));
    Fill(c, {466, 96, 714, 324}, RoundBox(466, 96, 714, 324, 2),
         Vertical(96, 324, {Hex(0x8EC5E8), Hex(0xDCEFF7)}));
    // The view is drawn on its own 248 x 228 canvas, so the trees, whose trunks and crowns reach
    // past its edges, are cut to the pane when it is pasted at (466, 96).
    Canvas view(248, 228);
    VerticalGradient(view, {Hex(0x8EC5E8), Hex(0xDCEFF7)});
    Tree(view, 60, 240, 0.8f, Hex(0x6F9F5E), Hex(0x3F6B3E), 41);
    Tree(view, 200, 250, 0.9f, Hex(0x6F9F5E), Hex(0x3F6B3E), 42);
    c.Paste(view, 0, 0, 248, 228, 466, 96);
    // Mullions cross the pasted view at its centre lines.
    Fill(c, {586, 96, 594, 324}, RoundBox(586, 96, 594, 324, 1), Hex(0xF2EADC));
    Fill(c, {466, 206, 714, 214}, RoundBox(466, 206, 714, 214, 1), Hex(0xF2EADC));
    Glow(c, 590, 210, 260, Hex(0xFFF4D8), 0.25f);
    // Curtains.
    for (int side = 0; side < 2; ++side) {
        // The left curtain spans x 420..500 and the right 700..780. Each side edge is a line of 11
        // points 30 px apart, waved by a sine, from y 70 to 370.
        const float x0 = side == 0 ? 420 : 700, x1 = side == 0 ? 500 : 780;
        std::vector<Vec> pts{{x0, 70}, {x1, 70}};
        for (int k = 0; k <= 10; ++k) pts.push_back({x1 - 6 * std::sin(F(k)), 70 + F(k) * 30});
        for (int k = 10; k >= 0; --k) pts.push_back({x0 + 6 * std::sin(F(k) + 1), 70 + F(k) * 30});
        Fill(
            c, {x0 - 10, 60, x1 + 10, 380}, Polygon(pts),
            [=](float px, float) {
                // The colour depends on x alone, giving vertical folds about 2 pi times 7, or 44,
                // px apart.
                const float f = 0.5f + 0.5f * std::sin(px / 7);
                return Mix(Hex(0xB8A0D8), Hex(0x8E7CC3), f);
            },
            1.2f);
    }
    // Bookshelf.
    Fill(c, {50, 110, 270, 440}, RoundBox(50, 110, 270, 440, 3), Hex(0x6E4A30));
    // One generator runs across all four shelves, so the book layout is fixed for every run.
    uint32_t s = 5;
    for (int shelf = 0; shelf < 4; ++shelf) {
        // Four shelves 78 px apart from y = 125, each 66 px tall. Books stand on each shelf's
        // bottom edge.
        const float top = 125 + F(shelf) * 78, bottom = top + 66;
        Fill(c, {62, top, 258, bottom}, RoundBox(62, top, 258, bottom, 1), Hex(0x4A3020));
        float x = 66;
        // Books are packed left to right with 1 px gaps. The loop stops when the next book would
        // pass x = 254, or once x reaches 250.
        while (x < 250) {
            s = s * 1664525u + 1013904223u;
            // Width comes from the state's top 4 bits (10..25 px) and height from bits 20..23
            // (46..61 px). The colour is chosen by (s >> 8) % 6.
            const float w = 10 + F(static_cast<int>(s >> 28));
            const float h = 46 + F(static_cast<int>((s >> 20) & 15));
            if (x + w > 254) break;
            const Colour col = std::vector<Colour>{kRose,  kSage,  kLavender,
                                                   kAmber, kCream, Hex(0x5A6E9A)}[(s >> 8) % 6];
            Fill(c, {x, bottom - h, x + w, bottom},
                 RoundBox(x, bottom - h, x + w - 1.5f, bottom, 1), Mix(col, kCharcoal, 0.15f));
            // A gold band 8 px below each book's top, at 70% opacity.
            Fill(c, {x, bottom - h + 8, x + w, bottom - h + 11},
                 RoundBox(x + 1, bottom - h + 8, x + w - 2.5f, bottom - h + 10, 0.5f), kGold, 1.0f,
                 0.7f);
            x += w + 1;
        }
    }
    // Desk, lamp and a potted plant.
    Fill(c, {300, 380, 440, 470}, RoundBox(300, 380, 440, 392, 2), Hex(0x8A5F3C));
    Fill(c, {310, 392, 430, 470},
         Union(RoundBox(310, 390, 320, 470, 1), RoundBox(420, 390, 430, 470, 1)), Hex(0x6A4A30));
    // The lamp's glow comes before its shade and stem, so those stay crisp over it.
    Glow(c, 350, 330, 150, Hex(0xFFC070), 0.45f);
    Fill(c, {330, 300, 372, 340}, Polygon({{336, 300}, {366, 300}, {376, 336}, {326, 336}}),
         Hex(0xF6E2B0));
    Fill(c, {348, 336, 354, 380}, Capsule({351, 336}, {351, 380}, 2.2f), kCharcoal);
    Fill(c, {335, 374, 367, 382}, RoundBox(335, 375, 367, 381, 2), kCharcoal);
    Fill(c, {395, 350, 425, 380}, RoundBox(396, 352, 424, 380, 4), Hex(0xC8785A));
    // Seven leaves fanned up to 1.05 rad either side of straight up, 0.35 rad apart. Each is a
    // capsule from the pot's rim.
    for (int k = 0; k < 7; ++k) {
        const float a = -kPi / 2 + (F(k) - 3) * 0.35f;
        Fill(c, {380, 300, 440, 356},
             Capsule({410, 352}, {410 + std::cos(a) * 34, 352 + std::sin(a) * 40}, 4), kSage, 1.2f);
    }
    // Grain and vignette finish the room after every part is placed.
    Grain(c, 0.02f, 43);
    Vignette(c, 0.18f);
    return c;
}

Canvas Card() {
    // The canvas starts filled with cream, so no background gradient is needed.
    Canvas c(kW, kH, kCream);
    Grain(c, 0.025f, 50);
    // Two gold frame lines, one 2 px wide at a 24 px inset and one 1 px wide at 32 px. Each line
    // is the gap between two nested rounded boxes.
    for (auto [inset, w] : {std::pair{24.0f, 2.0f}, {32.0f, 1.0f}}) {
        Fill(c, Whole(c),
             Subtract(RoundBox(inset, inset, 800 - inset, 600 - inset, 6),
                      RoundBox(inset + w, inset + w, 800 - inset - w, 600 - inset - w, 5)),
             kGold);
    }
    return c;
}

Canvas Title(Font& mincho, Font& gothic) {
    // The title picture is the sunset with the logo drawn on top.
    Canvas c = Sunset();
    // The logo sits low, over the dark hills: the title menu's choice box takes the sky.
    mincho.DrawCentred(c, "黄昏の庭", 403, 473, 84, Hex(0x1A1226), 0.6f);
    mincho.DrawCentred(c, "黄昏の庭", 400, 470, 84, kCream);
    gothic.DrawCentred(c, "―  A Tavrin demo story  ―", 400, 520, 20, Hex(0xF8E2C8), 0.9f);
    return c;
}

Canvas Rain() {
    Canvas c(kW, kH);
    // The grey sky spans rows 0..330. GrassTexture later replaces everything from 320 down.
    VerticalGradient(c, {Hex(0x5C6878), Hex(0x8A96A4), Hex(0xA8B0B8)}, 0, 330);
    Hills(c, 310, 20, 0.008f, 0.7f, Hex(0x6E7C80), Hex(0x5E6C70), 60);
    Tree(c, 120, 330, 1.1f, Hex(0x4E6A5C), Hex(0x34483E), 61);
    GrassTexture(c, 320, 600, Hex(0x3E5646), Hex(0x66786C), 62);
    // Garden gate: two posts and a wooden door ajar.
    Fill(c, {300, 150, 520, 400},
         Union(RoundBox(300, 160, 330, 400, 3), RoundBox(490, 160, 520, 400, 3)), Hex(0x7A7068));
    // The door is a skewed quadrilateral, narrower at its right edge, which makes it look ajar.
    Fill(c, {330, 190, 470, 392}, Polygon({{332, 196}, {460, 210}, {460, 396}, {332, 392}}),
         Vertical(190, 392, {Hex(0x8A6040), Hex(0x5E4030)}));
    for (int k = 0; k < 5; ++k) {
        const float x = 345 + F(k) * 24;
        Fill(c, {x - 2, 195, x + 2, 396}, Capsule({x, 200 + F(k) * 3}, {x, 394}, 1), Hex(0x4A3224),
             1.0f, 0.8f);
    }
    // The lintel bar is drawn over the tops of both posts.
    Fill(c, {290, 140, 530, 170}, RoundBox(290, 146, 530, 164, 4), Hex(0x5A524C));
    // Puddles with the sky in them.
    for (auto [x, y, rx] :
         {std::tuple{240.0f, 470.0f, 90.0f}, {560.0f, 520.0f, 120.0f}, {400.0f, 560.0f, 70.0f}}) {
        // Each puddle is an ellipse only 0.16 rx tall, drawn at 0.85 opacity so the grass shows
        // through faintly.
        Fill(c, {x - rx, y - 20, x + rx, y + 20}, Ellipse(x, y, rx, rx * 0.16f),
             Vertical(y - 14, y + 14, {Hex(0xB8C0C8), Hex(0x7E8894)}), 2.0f, 0.85f);
    }
    // Rain streaks.
    uint32_t s = 99;
    // 900 streaks from a fixed seed. x takes the top 10 bits (0..1023) times 0.8, giving 0..818,
    // and y comes from the next state times 0.6, giving 0..613. Length is 14..29 from bits 8..11,
    // and each streak leans 3 px left over its length.
    for (int i = 0; i < 900; ++i) {
        s = s * 1664525u + 1013904223u;
        const float x = F(static_cast<int>(s >> 22)) * 0.8f;
        s = s * 1664525u + 1013904223u;
        const float y = F(static_cast<int>(s >> 22)) * 0.6f;
        const float len = 14 + F(static_cast<int>((s >> 8) & 15));
        Fill(c, {x - 4, y - 1, x + 4, y + len + 1}, Capsule({x, y}, {x - 3, y + len}, 0.5f),
             Hex(0xE8EEF4), 1.0f, 0.35f);
    }
    Vignette(c, 0.2f);
    return c;
}

Canvas TallSky() {
    // Twice the usual height at 800 x 1200. The gradient covers rows 0..1000 and the stars the top
    // 800 rows; hills, tree and arch sit near the bottom.
    Canvas c(kW, 1200);
    VerticalGradient(
        c, {kDeepNight, Hex(0x1A2150), kIndigo, Hex(0x8A6A9C), Hex(0xF0B890), Hex(0xFFE2B0)}, 0,
        1000);
    Stars(c, 500, 800, 303, 1.0f);
    Hills(c, 1030, 40, 0.006f, 0.9f, Hex(0x4E3560), Hex(0x3C2A4E), 70);
    Hills(c, 1100, 30, 0.01f, 2.9f, Hex(0x2E2040), Hex(0x1E1530), 71);
    Tree(c, 160, 1120, 1.2f, Hex(0x2A1E38), Hex(0x1A1226), 72);
    RoseArch(c, 560, 1160, 110, 160, Hex(0x231A30), Hex(0x1C1428), false);
    return c;
}

// ---- event pictures -------------------------------------------------------------------------

void Silhouette(Canvas& c, float x, float ground, float s, Colour body, bool longHair, Colour rim) {
    // The figure is a head, a trapezoid torso and, for long hair, a tall rounded box behind the
    // head. All sizes are multiples of s measured up from ground.
    Sdf head = Circle(x, ground - 150 * s, 22 * s);
    Sdf torso = Polygon({{x - 30 * s, ground},
                         {x - 26 * s, ground - 100 * s},
                         {x - 14 * s, ground - 122 * s},
                         {x + 14 * s, ground - 122 * s},
                         {x + 26 * s, ground - 100 * s},
                         {x + 30 * s, ground}});
    Sdf shape = Union(head, torso);
    if (longHair)
        shape = Union(shape,
                      RoundBox(x - 24 * s, ground - 160 * s, x + 24 * s, ground - 95 * s, 16 * s));
    // After the body fill, the rim pass subtracts a copy of the shape moved 2.5 s left and 1 px
    // up. That leaves a sliver about 2.5 s wide along the right and lower edges.
    Fill(c, {x - 40 * s, ground - 180 * s, x + 40 * s, ground}, shape, body, 1.2f);
    // Rim light on the side facing the lantern.
    Fill(c, {x - 40 * s, ground - 180 * s, x + 40 * s, ground},
         Subtract(shape, [=](float px, float py) { return shape(px + 2.5f * s, py + 1); }), rim,
         1.0f, 0.8f);
}

Canvas EventLantern() {
    // Night has already applied its own vignette, so the one at the end darkens the edges further.
    // The figures stand in front of the bench, and the lantern is drawn last, over everything.
    Canvas c = Night(false);
    Glow(c, 400, 330, 300, Hex(0xFFA050), 0.5f);
    Bench(c, 300, 480, 1.7f, Hex(0x3A2A30));
    Silhouette(c, 350, 500, 1.3f, Hex(0x161020), true, Hex(0xFFC080));
    Silhouette(c, 450, 500, 1.4f, Hex(0x161020), false, Hex(0xFFC080));
    Lantern(c, 400, 250, 1.5f, 1.0f);
    Vignette(c, 0.3f);
    return c;
}

Canvas EventFlower() {
    Canvas c(kW, kH);
    VerticalGradient(c, {Hex(0x0E1A24), Hex(0x17301F), Hex(0x0E1A14)});
    // 18 leaves on a loose ring, 0.7 rad apart. Their radii vary with i % 5 and i % 3, scattering
    // them around (400, 320) behind the flower.
    for (int i = 0; i < 18; ++i) {
        const float a = F(i) * 0.7f, x = 400 + std::cos(a) * (200 + F(i % 5) * 40),
                    y = 320 + std::sin(a) * (160 + F(i % 3) * 50);
        Fill(c, {x - 90, y - 60, x + 90, y + 60}, Ellipse(x, y, 80, 26),
             Vertical(y - 26, y + 26, {Hex(0x3E6E3A), Hex(0x1E3A1E)}), 2.0f, 0.9f);
    }
    Glow(c, 400, 300, 280, Hex(0xCFE8FF), 0.45f);
    // Two rings of 8 petals. The outer ring uses r = 150; the inner uses r = 95, turned by half a
    // petal (pi / 8) so its petals sit between the outer ones.
    for (int layer = 0; layer < 2; ++layer) {
        const int petals = 8;
        const float r = layer == 0 ? 150.0f : 95.0f;
        for (int p = 0; p < petals; ++p) {
            const float a = F(p) * 2 * kPi / petals + F(layer) * kPi / petals;
            const float px = 400 + std::cos(a) * r * 0.55f, py = 300 + std::sin(a) * r * 0.55f;
            // Each point is rotated into the petal's frame, with u along the petal's direction,
            // and compared with an ellipse of half-axes 0.55 r and 0.22 r. Multiplying by 0.22 r
            // turns the result into an approximate pixel distance near the edge, negative inside.
            Sdf petal = [=](float x, float y) {
                const float dx = x - px, dy = y - py;
                const float u = dx * std::cos(a) + dy * std::sin(a),
                            v = -dx * std::sin(a) + dy * std::cos(a);
                return (std::hypot(u / (r * 0.55f), v / (r * 0.22f)) - 1) * r * 0.22f;
            };
            Fill(c, BoundsOfCircle(px, py, r * 0.6f), petal,
                 Radial(400, 300, r * 1.1f, Hex(0xFFFFFF), Hex(0xD8E4F8)), 1.5f, 0.95f);
        }
    }
    Fill(c, BoundsOfCircle(400, 300, 26), Circle(400, 300, 24),
         Radial(400, 300, 26, Hex(0xFFF4B0), Hex(0xE0C060)));
    // 40 sparkles at angles 2.4 rad apart. Distances of 60..279 come from (i * 37) % 220,
    // stretched 1.4 times sideways.
    for (int i = 0; i < 40; ++i) {
        const float a = F(i) * 2.4f, d = 60 + F((i * 37) % 220);
        Glow(c, 400 + std::cos(a) * d * 1.4f, 300 + std::sin(a) * d, 8, Hex(0xFFF8D0), 0.6f);
    }
    Vignette(c, 0.35f);
    return c;
}

Canvas EventDawn() {
    Canvas c(kW, kH);
    // The dawn sky covers rows 0..440. The glow centred at y = 450 sits behind the hills, so it
    // brightens the horizon.
    VerticalGradient(c, {Hex(0x1A2150), Hex(0x6A5A9C), Hex(0xE8A0A0), Hex(0xFFE2B0)}, 0, 440);
    Stars(c, 120, 220, 404, 0.6f);
    Glow(c, 400, 450, 380, Hex(0xFFD0A0), 0.5f);
    Hills(c, 440, 24, 0.007f, 0.3f, Hex(0x4E3560), Hex(0x3C2A4E), 80);
    Hills(c, 500, 18, 0.012f, 1.3f, Hex(0x2E2040), Hex(0x1E1530), 81);
    Silhouette(c, 360, 560, 1.5f, Hex(0x140E1C), true, Hex(0xFFD8B0));
    Silhouette(c, 450, 560, 1.6f, Hex(0x140E1C), false, Hex(0xFFD8B0));
    Fill(c, {380, 330, 420, 420}, Capsule({388, 410}, {404, 340}, 5),
         Hex(0x140E1C));  // a raised hand
    Vignette(c, 0.2f);
    return c;
}

// ---- characters ----------------------------------------------------------------------------

enum class Hair { Long, Short, Bun };
enum class Eyes { Open, Smile, Wide, Closed, Down };
enum class Mouth { Smile, Open, Flat, Frown, Laugh };
enum class Brows { Neutral, Raised, Worried, Firm };

// Fields are in aggregate order: hair style; hair, skin, outfit, outfit shade, accent and eye
// colours; then the ribbon and apron flags. The Look literals below list them in that order.
struct Look {
    Hair hair;
    Colour hairColour, skin, outfit, outfitDark, accent, eyeColour;
    bool ribbon = false, apron = false;
};

// Aggregate order is eyes, mouth, brows, then blush and tear, which default to off. For example,
// {Eyes::Down, Mouth::Frown, Brows::Worried, false, true} has a tear and no blush.
struct Expression {
    Eyes eyes;
    Mouth mouth;
    Brows brows;
    bool blush = false, tear = false;
};

// Sprite width. Sprites take their height, 600, from kH.
constexpr int kCharW = 340;

void DrawCharacter(Canvas& c, Mask& m, const Look& look, const Expression& e) {
    // The head centre is half the sprite width (170) across and 168 down. Every face part is
    // placed relative to it.
    const float cx = kCharW / 2.0f, hy = 168;  // head centre
    const Colour hairDark = Scale(look.hairColour, 0.7f);
    const Colour skinShade = Mix(look.skin, Hex(0xC07870), 0.25f);
    // fill and fillc pass the sprite's mask, so shapes drawn through them add to the figure's
    // coverage. The direct Fill calls (arm and waist lines, blush, eyes, tear, brows, mouth, hair
    // shine and strands) pass no mask and leave the coverage as it is.
    auto fill = [&](Box b, const Sdf& s, const Paint& p, float soft = 1.2f) {
        Fill(c, b, s, p, soft, 1.0f, &m);
    };
    auto fillc = [&](Box b, const Sdf& s, Colour col, float soft = 1.2f) {
        Fill(c, b, s, col, soft, 1.0f, &m);
    };

    // Back hair.
    if (look.hair == Hair::Long) {
        // Back hair is drawn first, so the body, head and front hair cover all of it but the parts
        // that hang past them.
        fill({cx - 110, hy - 90, cx + 110, 470},
             Union(Ellipse(cx, hy - 5, 86, 92), RoundBox(cx - 96, hy, cx + 96, 440, 46)),
             Vertical(hy - 90, 440, {look.hairColour, hairDark}));
    } else if (look.hair == Hair::Bun) {
        // The bun's circle sits above the head and is drawn before it, so the head covers its
        // lower edge.
        fillc(BoundsOfCircle(cx, hy - 86, 40), Circle(cx, hy - 88, 34), hairDark);
    }
    // Body.
    Sdf torso = Polygon({{cx - 150, 600},
                         {cx - 138, 330},
                         {cx - 96, 268},
                         {cx - 34, 250},
                         {cx + 34, 250},
                         {cx + 96, 268},
                         {cx + 138, 330},
                         {cx + 150, 600}});
    // The neck comes before the torso and collar, which cover its base.
    fillc({cx - 40, 200, cx + 40, 270}, RoundBox(cx - 22, 200, cx + 22, 268, 10), skinShade);
    // The outfit darkens downwards by (y - 250) / 500. A sine pattern over x and y then adds up to
    // 15% more of the dark shade as cloth folds.
    fill({cx - 160, 240, cx + 160, 600}, torso, [&](float x, float y) {
        const float fold = 0.5f + 0.5f * std::sin((x - cx) / 18.0f + y / 90.0f);
        return Mix(Mix(look.outfit, look.outfitDark, (y - 250) / 500.0f), look.outfitDark,
                   0.15f * fold);
    });
    // Arms at the sides and a soft waist line give the figure its shape.
    for (float s : {-1.0f, 1.0f}) {
        // Each arm line curves from the shoulder, 100 px out, down to 118 px out at the bottom, in
        // the darker outfit shade at 0.8 opacity.
        Fill(c, {cx - 160, 260, cx + 160, 600},
             Stroke({cx + s * 100, 300}, {cx + s * 112, 450}, {cx + s * 118, 600}, 3.0f),
             look.outfitDark, 2.0f, 0.8f);
    }
    // The waist line is a shallow curve that dips 12 px at the centre, at half opacity.
    Fill(c, {cx - 140, 440, cx + 140, 470},
         Stroke({cx - 110, 458}, {cx, 470}, {cx + 110, 458}, 2.0f), look.outfitDark, 2.5f, 0.5f);
    // The apron body is a near-cream trapezoid from y 330 down. A darker band at 326..338 forms
    // its waistband.
    if (look.apron) {
        fillc({cx - 90, 300, cx + 90, 600},
              Polygon({{cx - 80, 600}, {cx - 70, 330}, {cx + 70, 330}, {cx + 80, 600}}),
              Mix(kCream, look.outfit, 0.05f));
        fillc({cx - 70, 320, cx + 70, 340}, RoundBox(cx - 72, 326, cx + 72, 338, 4),
              Mix(kCream, kCharcoal, 0.15f));
    }
    // Collar.
    fillc({cx - 50, 245, cx + 50, 310},
          Union(Polygon({{cx, 300}, {cx - 46, 252}, {cx - 20, 248}}),
                Polygon({{cx, 300}, {cx + 46, 252}, {cx + 20, 248}})),
          kWhite);
    // The ribbon at the collar is two triangles meeting at a knot, a circle in a darker accent
    // drawn over the join.
    if (look.ribbon) {
        fillc({cx - 34, 272, cx + 34, 320},
              Union(Polygon({{cx, 292}, {cx - 30, 276}, {cx - 28, 308}}),
                    Polygon({{cx, 292}, {cx + 30, 276}, {cx + 28, 308}})),
              look.accent);
        fillc(BoundsOfCircle(cx, 292, 8), Circle(cx, 292, 7), Scale(look.accent, 0.8f));
    }
    // Head.
    fill({cx - 80, hy - 90, cx + 80, hy + 90},
         Union(Ellipse(cx, hy, 66, 76), Ellipse(cx, hy + 36, 48, 44)),
         Radial(cx - 20, hy - 20, 110, look.skin, skinShade));
    // Ears.
    for (float s : {-1.0f, 1.0f})
        fillc(BoundsOfCircle(cx + s * 64, hy + 10, 14), Ellipse(cx + s * 64, hy + 10, 9, 14),
              skinShade);
    // Blush ovals sit 38 px either side of centre under the eyes, very soft (5) and at 0.45
    // opacity.
    if (e.blush) {
        for (float s : {-1.0f, 1.0f})
            Fill(c, BoundsOfCircle(cx + s * 38, hy + 34, 18), Ellipse(cx + s * 38, hy + 34, 17, 8),
                 Hex(0xF08A8A), 5.0f, 0.45f);
    }
    // Eyes.
    for (float s : {-1.0f, 1.0f}) {
        // Eyes sit 27 px either side of the centre line; s = -1 is the left eye. The switch below
        // picks open-type eyes, or a single stroke for smiling or closed eyes.
        const float ex = cx + s * 27, ey = hy + 14;
        switch (e.eyes) {
            case Eyes::Open:
            case Eyes::Wide:
            case Eyes::Down: {
                // Wide eyes have a 17 px half-height instead of 14. Down lowers the lid line by 5
                // px, cutting more off the top of the white.
                const float h = e.eyes == Eyes::Wide ? 17.0f : 14.0f;
                const float lid = e.eyes == Eyes::Down ? 5.0f : 0.0f;
                // The white is the eye ellipse minus a box whose bottom is at ey - h + lid + 3. So
                // even open eyes lose a 3 px sliver at the top, under the lash line.
                Sdf white = Subtract(Ellipse(ex, ey, 12, h),
                                     RoundBox(ex - 20, ey - h - 10, ex + 20, ey - h + lid + 3, 0));
                Fill(c, {ex - 14, ey - h - 2, ex + 14, ey + h + 2}, white, kWhite);
                // The iris and then the pupil are intersected with the white, so neither shows
                // above the lid. The iris runs from a dark top to the eye colour.
                Fill(c, {ex - 14, ey - h, ex + 14, ey + h},
                     Intersect(white, Ellipse(ex, ey + 2, 9, h - 2)),
                     Vertical(ey - h, ey + h, {Scale(look.eyeColour, 0.5f), look.eyeColour}));
                Fill(c, BoundsOfCircle(ex, ey + 3, 5), Intersect(white, Circle(ex, ey + 3, 4.5f)),
                     Scale(look.eyeColour, 0.3f));
                Fill(c, BoundsOfCircle(ex - 3, ey - 4, 4), Circle(ex - 3 * s, ey - 4, 3.2f),
                     kWhite);
                // The lash stroke follows the lid, arching from ey - h + lid + 4 at the ends
                // through a control point 9 px higher.
                Fill(c, {ex - 16, ey - h - 6, ex + 16, ey - h + lid + 6},
                     Stroke({ex - 14, ey - h + lid + 4}, {ex, ey - h + lid - 5},
                            {ex + 14, ey - h + lid + 3}, 3.5f),
                     hairDark);
                break;
            }
            // A smile eye is an upward arch (its control point is above the ends). A closed eye is
            // drawn below as a downward curve.
            case Eyes::Smile:
                Fill(c, {ex - 16, ey - 10, ex + 16, ey + 10},
                     Stroke({ex - 12, ey + 4}, {ex, ey - 9}, {ex + 12, ey + 4}, 3.5f), hairDark);
                break;
            case Eyes::Closed:
                Fill(c, {ex - 16, ey - 6, ex + 16, ey + 10},
                     Stroke({ex - 12, ey}, {ex, ey + 8}, {ex + 12, ey}, 3.2f), hairDark);
                break;
        }
        // The tear is drawn under the right eye only (s > 0): a drop made of a circle with a
        // triangle pointing up.
        if (e.tear && s > 0)
            Fill(c, {ex - 10, ey + 10, ex + 10, ey + 40},
                 Union(Circle(ex + 4, ey + 30, 4),
                       Polygon({{ex + 4, ey + 18}, {ex + 0.5f, ey + 29}, {ex + 7.5f, ey + 29}})),
                 Hex(0xBFE4FF), 1.0f, 0.9f);
    }
    // Brows.
    for (float s : {-1.0f, 1.0f}) {
        // a is always the inner end of the brow and b the outer, since a = bx - s * 12. Raised
        // lifts both ends by 6 and the middle by 9. Worried lifts the inner end by 6 and drops the
        // outer end by 3. Firm drops the inner end by 3 and lifts the outer end by 3.
        const float bx = cx + s * 27, by = hy - 14;
        Vec a{bx - s * 12, by}, ctl{bx, by - 5}, b{bx + s * 12, by};
        switch (e.brows) {
            case Brows::Neutral:
                break;
            case Brows::Raised:
                a.y -= 6;
                ctl.y -= 9;
                b.y -= 6;
                break;
            case Brows::Worried:
                a.y -= 6;
                b.y += 3;
                ctl.y += 1;
                break;
            case Brows::Firm:
                a.y += 3;
                b.y -= 3;
                break;
        }
        Fill(c, {bx - 16, by - 18, bx + 16, by + 8}, Stroke(a, ctl, b, 3.0f), hairDark);
    }
    // Mouth.
    const float my = hy + 50;
    // The mouth sits 50 px below the head centre.
    switch (e.mouth) {
        case Mouth::Smile:
            Fill(c, {cx - 14, my - 6, cx + 14, my + 8},
                 Stroke({cx - 10, my}, {cx, my + 7}, {cx + 10, my}, 2.6f), Hex(0x9A4A48));
            break;
        // The laughing mouth keeps the part of a circle below my - 1, a D shape. The tongue is a
        // small ellipse clipped to the same circle.
        case Mouth::Laugh:
            Fill(c, {cx - 14, my - 4, cx + 14, my + 16},
                 Intersect(Ellipse(cx, my, 12, 12), RoundBox(cx - 20, my - 1, cx + 20, my + 20, 0)),
                 Hex(0x9A3A40));
            Fill(c, {cx - 8, my + 4, cx + 8, my + 12},
                 Intersect(Ellipse(cx, my + 10, 6, 3), Ellipse(cx, my, 12, 12)), Hex(0xF08A8A));
            break;
        case Mouth::Open:
            Fill(c, BoundsOfCircle(cx, my + 3, 9), Ellipse(cx, my + 3, 6, 8), Hex(0x8A3A40));
            break;
        case Mouth::Flat:
            Fill(c, {cx - 10, my - 3, cx + 10, my + 3},
                 Capsule({cx - 7, my + 1}, {cx + 7, my + 1}, 1.3f), Hex(0x9A4A48));
            break;
        case Mouth::Frown:
            Fill(c, {cx - 12, my - 6, cx + 12, my + 6},
                 Stroke({cx - 9, my + 4}, {cx, my - 3}, {cx + 9, my + 4}, 2.4f), Hex(0x9A4A48));
            break;
    }
    // Front hair.
    const Paint hairPaint =
        Vertical(hy - 95, hy + 30, {Mix(look.hairColour, kWhite, 0.12f), look.hairColour});
    // Front hair comes last, so its fringe can fall over the forehead and the brows.
    switch (look.hair) {
        case Hair::Long: {
            // The cap is the top of a head-sized ellipse, cut off at hy - 18. Six fringe triangles
            // 25 px apart point down, with odd k 8 px longer, and two side locks reach hy + 90.
            Sdf cap = Intersect(Ellipse(cx, hy - 12, 74, 82),
                                RoundBox(cx - 90, hy - 110, cx + 90, hy - 18, 0));
            for (int k = 0; k < 6; ++k) {
                const float x = cx - 62 + F(k) * 25;
                cap = Union(cap, Polygon({{x - 16, hy - 30},
                                          {x + 16, hy - 30},
                                          {x + 3, hy + 4 + F(k % 2) * 8}}));
            }
            cap = Union(cap, Polygon({{cx - 74, hy - 20},
                                      {cx - 58, hy - 20},
                                      {cx - 64, hy + 90},
                                      {cx - 82, hy + 60}}));
            cap = Union(cap, Polygon({{cx + 74, hy - 20},
                                      {cx + 58, hy - 20},
                                      {cx + 64, hy + 90},
                                      {cx + 82, hy + 60}}));
            fill({cx - 90, hy - 100, cx + 90, hy + 95}, cap, hairPaint);
            // The shine is a white arc across the crown at 0.25 opacity.
            Fill(c, {cx - 50, hy - 80, cx + 50, hy - 50},
                 Stroke({cx - 40, hy - 60}, {cx, hy - 78}, {cx + 40, hy - 60}, 4.0f), kWhite, 2.0f,
                 0.25f);
            // The hair ribbon is a bow of two triangles at the upper right of the head.
            if (look.ribbon) {
                fillc({cx + 30, hy - 100, cx + 90, hy - 50},
                      Union(Polygon({{cx + 58, hy - 74}, {cx + 34, hy - 92}, {cx + 38, hy - 58}}),
                            Polygon({{cx + 58, hy - 74}, {cx + 84, hy - 90}, {cx + 80, hy - 56}})),
                      look.accent);
            }
            break;
        }
        case Hair::Short: {
            // The short cap ends at hy - 22. Seven fringe tips 22 px apart vary in length by (k *
            // 3) % 4 times 5, which gives 0, 15, 10, 5, 0, 15 and 10 px.
            Sdf cap = Intersect(Ellipse(cx, hy - 14, 72, 80),
                                RoundBox(cx - 90, hy - 110, cx + 90, hy - 22, 0));
            for (int k = 0; k < 7; ++k) {
                const float x = cx - 66 + F(k) * 22;
                cap = Union(cap, Polygon({{x - 14, hy - 34},
                                          {x + 14, hy - 34},
                                          {x + 6, hy - 2 + F((k * 3) % 4) * 5}}));
            }
            // Four spikes on the crown reach up to hy - 104.
            for (int k = 0; k < 4; ++k) {
                const float x = cx - 40 + F(k) * 26;
                cap = Union(
                    cap,
                    Polygon({{x - 16, hy - 80}, {x + 16, hy - 84}, {x + 10 + F(k) * 2, hy - 104}}));
            }
            cap = Union(cap, Polygon({{cx - 72, hy - 30},
                                      {cx - 56, hy - 30},
                                      {cx - 60, hy + 24},
                                      {cx - 70, hy + 10}}));
            cap = Union(cap, Polygon({{cx + 72, hy - 30},
                                      {cx + 56, hy - 30},
                                      {cx + 60, hy + 24},
                                      {cx + 70, hy + 10}}));
            fill({cx - 90, hy - 110, cx + 90, hy + 40}, cap, hairPaint);
            break;
        }
        case Hair::Bun: {
            // The bun style's cap ends at hy - 26. Two side sweeps reach down to hy + 14.
            Sdf cap = Intersect(Ellipse(cx, hy - 10, 70, 80),
                                RoundBox(cx - 90, hy - 110, cx + 90, hy - 26, 0));
            cap = Union(cap, Polygon({{cx - 70, hy - 40}, {cx - 20, hy - 62}, {cx - 64, hy + 14}}));
            cap = Union(cap, Polygon({{cx + 70, hy - 40}, {cx + 20, hy - 62}, {cx + 64, hy + 14}}));
            fill({cx - 90, hy - 110, cx + 90, hy + 30}, cap, hairPaint);
            // Five thin strand strokes in a darker hair colour over the cap, at 0.6 opacity.
            for (int k = 0; k < 5; ++k) {
                const float x = cx - 50 + F(k) * 25;
                Fill(c, {x - 20, hy - 90, x + 20, hy - 20},
                     Stroke({x - 10, hy - 30}, {x, hy - 70}, {x + 14, hy - 86}, 1.5f),
                     Scale(look.hairColour, 0.8f), 1.0f, 0.6f);
            }
            break;
        }
    }
}

void Character(std::vector<Picture>& out, const std::string& name, const Look& look,
               const Expression& e) {
    // Draws onto a fresh 340 x 600 canvas and mask, then adds two pictures: "B" plus the name
    // holds the colours and "M" plus the name the mask.
    Canvas c(kCharW, kH);
    Mask m(kCharW, kH);
    DrawCharacter(c, m, look, e);
    // Edge pixels were blended over black; take the black out again so that the mask blend
    // shows the figure's own colours at its soft edge, not a dark fringe.
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kCharW; ++x) {
            const float a = m.At(x, y);
            // Dividing by a undoes the blend over black; a = 0.5 with a channel of 0.3 gives 0.6.
            // Pixels at or below 0.02 coverage are left alone, where the division would multiply
            // by 50 or more. Fully covered pixels need no change.
            if (a > 0.02f && a < 1.0f) c.At(x, y) = Scale(c.At(x, y), 1.0f / a);
        }
    }
    out.push_back({"B" + name, c.ToSurface()});
    out.push_back({"M" + name, m.ToSurface()});
}

// ---- system pictures -----------------------------------------------------------------------

// Choice button: 48 rows of image over 48 rows of alpha.
tavrin::Surface ChoiceButton(int width) {
    const int w = width;
    // Only rows 0..47 of c and rows 48..95 of m are written. out then takes its top from c and its
    // bottom from m as grey.
    Canvas c(w, 96);
    Mask m(w, 96);
    Canvas img(w, 48);
    Mask cover(w, 48);
    // The plate is inset 3 px at the sides, runs over rows 4..44 and has corner radius 16. Its
    // coverage goes into cover.
    Sdf plate = RoundBox(3, 4, F(w) - 3, 44, 16);
    Fill(img, {0, 0, F(w), 48}, plate,
         Vertical(4, 44, {Hex(0x4A3F7A), Hex(0x2B2D5C), Hex(0x221F45)}), 1.2f, 1.0f, &cover);
    // A 2 px gold ring: the plate minus a box 2 px smaller.
    Fill(img, {0, 0, F(w), 48}, Subtract(plate, RoundBox(5, 6, F(w) - 5, 42, 14)), kGold, 1.0f);
    // A sheen over the plate's upper rows, in white at 10% opacity.
    Fill(img, {0, 0, F(w), 24}, Intersect(RoundBox(6, 7, F(w) - 6, 20, 10), plate), kWhite, 1.0f,
         0.10f);
    // Diamond studs sit 22 px in from each end.
    for (float x : {22.0f, F(w) - 22})
        Fill(img, BoundsOfCircle(x, 24, 6), Polygon({{x, 18}, {x + 5, 24}, {x, 30}, {x - 5, 24}}),
             kGold);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < w; ++x) {
            c.At(x, y) = img.At(x, y);
            // Translucent plate, opaque border.
            const float a = cover.At(x, y) * 0.82f;
            const float border = plate(F(x) + 0.5f, F(y) + 0.5f) > -3.0f ? cover.At(x, y) : a;
            m.At(x, y + 48) = border;
        }
    }
    Canvas out(w, 96);
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < w; ++x)
            out.At(x, y) = y < 48 ? c.At(x, y) : Colour{m.At(x, y), m.At(x, y), m.At(x, y)};
    }
    return out.ToSurface();
}

void QuickButtonIcon(Canvas& c, int kind, float x0, float y0, float y1, Colour colour) {
    // The icon is centred 12 px right of x0 and midway between y0 and y1. Any kind other than 6, 2
    // or 1 draws nothing.
    const float cx = x0 + 12, cy = (y0 + y1) / 2;
    switch (kind) {
        case 6:  // backlog: lines of text
            for (int k = 0; k < 3; ++k) {
                const float y = cy - 7 + F(k) * 7;
                Fill(c, {x0, y - 2, x0 + 24, y + 2},
                     Capsule({cx - 6, y}, {cx + (k == 2 ? 2.0f : 6.0f), y}, 1.2f), colour);
            }
            break;
        case 2:  // auto: play
            Fill(c, {x0, cy - 9, x0 + 24, cy + 9},
                 Polygon({{cx - 5, cy - 8}, {cx + 7, cy}, {cx - 5, cy + 8}}), colour);
            break;
        case 1:  // skip: fast forward
            Fill(c, {x0, cy - 9, x0 + 24, cy + 9},
                 Union(Polygon({{cx - 8, cy - 7}, {cx, cy}, {cx - 8, cy + 7}}),
                       Polygon({{cx, cy - 7}, {cx + 8, cy}, {cx, cy + 7}})),
                 colour);
            break;
        default:
            break;
    }
}

tavrin::Surface QuickButtons() {
    // A 184 x 110 sheet. Columns 0..23 and 160..183 hold coverage; 24..39, 64..79 and 104..119 the
    // auto gauge; 40..63, 80..103 and 120..143 three faces of the button column.
    Canvas c(184, 110);
    struct Button {
        int kind;
        float top, bottom;
    };
    // The three buttons' rows: backlog 0..35, auto 35..71, skip 76..104.
    const Button buttons[] = {{6, 0, 35}, {2, 35, 71}, {1, 76, 104}};
    // Each face is a full-height plate. A faint gold divider sits at each button's top, except at
    // 0, with the icon below it.
    auto faces = [&](float x0, Colour plate, Colour icon) {
        Fill(c, {x0, 0, x0 + 24, 110}, RoundBox(x0 + 1, 1, x0 + 23, 109, 6),
             Vertical(0, 110, {Mix(plate, kWhite, 0.1f), plate}));
        for (const auto& b : buttons) {
            if (b.top > 0)
                Fill(c, {x0, b.top - 1, x0 + 24, b.top + 1},
                     Capsule({x0 + 5, b.top}, {x0 + 19, b.top}, 0.5f), kGold, 1.0f, 0.5f);
            QuickButtonIcon(c, b.kind, x0, b.top, b.bottom, icon);
        }
    };
    faces(40, kIndigo, kCream);
    faces(80, kLavender, kWhite);
    faces(120, Hex(0x1A1840), kAmber);
    // Coverage columns: more solid when a button is under the pointer.
    for (int y = 0; y < 110; ++y) {
        for (int x = 0; x < 24; ++x) {
            // Coverage is 0.5 minus the rounded box's distance, clamped to 0..1. Pixels more than
            // half a pixel inside are fully covered and the edge blends over one pixel; a distance
            // of 0 gives 0.5. The left column is scaled to 0.92 and the right to 0.6.
            const float inside =
                std::clamp(0.5f - RoundBox(1, 1, 23, 109, 6)(F(x) + 0.5f, F(y) + 0.5f), 0.0f, 1.0f);
            c.At(x, y) = Scale(kWhite, inside * 0.92f);
            c.At(160 + x, y) = Scale(kWhite, inside * 0.6f);
        }
    }
    // Auto-mode gauge: ten steps of 11 rows, 16 pixels wide.
    for (int y = 0; y < 110; ++y) {
        // Row 10 of each 11-row step is a gap, which makes ten bars in 110 rows. The coverage bar
        // spans columns 3..12 of its 16.
        const bool gap = y % 11 == 10;
        for (int x = 0; x < 16; ++x) {
            const float inside = (x >= 3 && x < 13 && !gap) ? 1.0f : 0.0f;
            c.At(24 + x, y) = Scale(kWhite, inside * 0.9f);
            // The second gauge column shades from amber at the top to a lighter tone at the
            // bottom; the third is a flat dark fill.
            c.At(64 + x, y) = Mix(kAmber, Hex(0xFFE0A0), F(y) / 110.0f);
            c.At(104 + x, y) = Hex(0x3A3A5A);
        }
    }
    return c.ToSurface();
}

tavrin::Surface ClickWait() {
    // 360 x 50: fifteen 24-px frames side by side, with colour in rows 0..24 and coverage in rows
    // 25..49.
    Canvas c(360, 50);
    for (int i = 0; i < 15; ++i) {
        Canvas frame(24, 25);
        Mask m(24, 25);
        // Over one cycle the arrow bobs with cy between 9 and 15, and its half-width swings
        // between 3.5 and 7.
        const float phase = F(i) * 2 * kPi / 15;
        const float cy = 12 + 3.0f * std::sin(phase);
        const float wobble = 7 * (0.75f + 0.25f * std::cos(phase));
        Fill(frame, {0, 0, 24, 25},
             Polygon({{12 - wobble, cy - 4}, {12 + wobble, cy - 4}, {12, cy + 7}}),
             Vertical(cy - 5, cy + 7, {Hex(0xFFF0C8), kAmber}), 1.0f, 1.0f, &m);
        Glow(frame, 12, cy, 11, Hex(0xFFD080), 0.3f);
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 24; ++x) {
                c.At(24 * i + x, y) = frame.At(x, y);
                // The halo is 0.45 at the arrow's centre and falls linearly to 0 at 10.8 px (0.45
                // times 24). It is added to the arrow's own coverage and capped at 1.
                const float halo =
                    std::max(0.0f, 0.45f - std::hypot(F(x) + 0.5f - 12, F(y) + 0.5f - cy) / 24);
                const float a = std::min(1.0f, m.At(x, y) + halo);
                c.At(24 * i + x, y + 25) = {a, a, a};
            }
        }
    }
    return c.ToSurface();
}

tavrin::Surface Gaiji() {
    Canvas c(48, 24);
    Mask m(48, 24);
    // 48 x 24: a solid diamond on the left and a hollow one on the right. The hollow is a diamond
    // minus one whose points are 4 px further in.
    Sdf diamond = Polygon({{12, 1}, {23, 12}, {12, 23}, {1, 12}});
    Fill(c, {0, 0, 24, 24}, diamond, kWhite, 1.0f, 1.0f, &m);
    Fill(c, {24, 0, 48, 24},
         Subtract(Polygon({{36, 1}, {47, 12}, {36, 23}, {25, 12}}),
                  Polygon({{36, 5}, {43, 12}, {36, 19}, {29, 12}})),
         kWhite, 1.0f, 1.0f, &m);
    return c.ToSurface();
}

tavrin::Surface Tips() {
    // 200 x 320: the note fills rows 0..159 and its coverage, at 0.94, fills rows 160..319.
    constexpr int w = 200, h = 160;
    Canvas c(w, 2 * h);
    Canvas top(w, h);
    Mask m(w, h);
    Sdf note = RoundBox(2, 2, F(w) - 2, F(h) - 2, 12);
    Fill(top, {0, 0, F(w), F(h)}, note, Vertical(0, F(h), {Hex(0xFBF6EA), kCream}), 1.5f, 1.0f, &m);
    Fill(top, {0, 0, F(w), F(h)}, Subtract(note, RoundBox(4, 4, F(w) - 4, F(h) - 4, 10)),
         kLavender);
    // A small lavender tab triangle at the top-left edge.
    Fill(top, {8, 0, 24, 10}, Polygon({{10, 0}, {22, 0}, {16, 8}}), kLavender);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            c.At(x, y) = top.At(x, y);
            const float a = m.At(x, y) * 0.94f;
            c.At(x, y + h) = {a, a, a};
        }
    }
    return c.ToSurface();
}

tavrin::Surface WindowStyle() {
    // The plate the settings dialog loads before the text-background values repaint it: the
    // default colour over the default opacity with the faded top edge.
    Canvas c(800, 360);
    // Rows 0..179 stay 0. Rows 180..195 ramp up towards 90/255, and rows from 196 on hold 90/255.
    // For example, y = 188 gives 90 * 8 / 16 = 45, that is 45/255.
    for (int y = 0; y < 360; ++y) {
        float v = 0;
        if (y >= 180) v = y < 196 ? 90.0f * F(y - 180) / 16.0f / 255.0f : 90.0f / 255.0f;
        for (int x = 0; x < 800; ++x) c.At(x, y) = {v, v, v};
    }
    return c.ToSurface();
}

tavrin::Surface BacklogBackdrop(Font& gothic) {
    Canvas c(kW, kH);
    VerticalGradient(c, {Hex(0x1A1838), kIndigo, Hex(0x1A1838)});
    Grain(c, 0.02f, 90);
    // A thin gold frame, the gap between boxes inset 8 and 10 px, at 0.6 opacity.
    Fill(c, {0, 0, 800, 600}, Subtract(RoundBox(8, 8, 792, 592, 10), RoundBox(10, 10, 790, 590, 9)),
         kGold, 1.0f, 0.6f);
    gothic.Draw(c, "BACKLOG", 600, 584, 14, kLavender, 0.7f);
    return c.ToSurface();
}

tavrin::Surface DatePlate() {
    Canvas c(184, 38);
    Fill(c, {0, 0, 184, 38}, RoundBox(1, 1, 183, 37, 10),
         Vertical(0, 38, {Hex(0x3A3670), kIndigo}));
    Fill(c, {0, 0, 184, 38}, Subtract(RoundBox(1, 1, 183, 37, 10), RoundBox(3, 3, 181, 35, 8)),
         kGold);
    return c.ToSurface();
}

tavrin::Surface MenuButtons(Font& gothic) {
    Canvas c(150, 134);
    const char* labels[] = {"はじめから", "つづきから", "おわる"};
    for (int i = 0; i < 3; ++i) {
        // Three plates 44 px apart from y = 4, each 38 px tall. Each label's baseline sits 26 px
        // below its plate's top.
        const float y = 4 + F(i) * 44;
        Fill(c, {0, y, 150, y + 40}, RoundBox(2, y, 148, y + 38, 12),
             Vertical(y, y + 38, {Hex(0x4A3F7A), kIndigo}));
        gothic.DrawCentred(c, labels[i], 75, y + 26, 18, kCream);
    }
    return c.ToSurface();
}

// The save and load lists: a paper page whose list area (28..728 x 130..510), page tabs
// (y 520..544) and thumbnail frame (620, 4, 160 x 120) are left plain for the engine's text.
tavrin::Surface SaveListScreen(Font& mincho, Font& gothic, std::string_view title) {
    Canvas c(kW, kH);
    VerticalGradient(c, {Hex(0xEFE6D2), kCream, Hex(0xE6DCC4)});
    Grain(c, 0.015f, 140);
    mincho.Draw(c, title, 36, 70, 40, kIndigo);
    gothic.Draw(c, "右クリックで戻る", 36, 104, 14, Hex(0x6A6478));
    // The list area is a lighter paper panel edged in gold.
    Fill(c, {0, 0, kW, kH}, RoundBox(20, 122, 736, 516, 8), Hex(0xFBF7EC));
    Fill(c, {0, 0, kW, kH},
         Subtract(RoundBox(20, 122, 736, 516, 8), RoundBox(22, 124, 734, 514, 7)), kGold);
    // Ruled lines every 19 px: i from 1 to 19 gives y from 148 to 490, inside the list area's
    // 130..510.
    for (int i = 1; i < 20; ++i) {
        const float y = 130.0f + 19.0f * F(i) - 1.0f;
        Fill(c, {24, y - 1, 732, y + 1}, RoundBox(26, y - 0.5f, 730, y + 0.5f, 0.5f),
             Hex(0xE8DFC8));
    }
    // The thumbnail frame's inner box, 617..783 by 2..126, encloses the frame area 620..780 by
    // 4..124.
    Fill(c, {0, 0, kW, kH}, Subtract(RoundBox(614, 0, 786, 128, 6), RoundBox(617, 2, 783, 126, 4)),
         kGold);
    return c.ToSurface();
}

// The organise screen: the 80 cells of the grid, the copy, move and exit buttons and the
// waste area, in the places the engine hit-tests.
tavrin::Surface OrganiseScreen(Font& mincho, Font& gothic) {
    Canvas c(kW, kH);
    VerticalGradient(c, {Hex(0xE9E2D0), kCream, Hex(0xE1D7C0)});
    Grain(c, 0.015f, 141);
    mincho.Draw(c, "セーブ整理", 24, 56, 30, kIndigo);
    // Three buttons 96 px wide, 117 px apart, over rows 20..68. Each label is centred 48 px in.
    const struct {
        float x;
        const char* label;
    } buttons[] = {{329, "コピー"}, {446, "移動"}, {563, "戻る"}};
    for (const auto& b : buttons) {
        Fill(c, {b.x, 20, b.x + 96, 68}, RoundBox(b.x + 1, 21, b.x + 95, 67, 10),
             Vertical(20, 68, {Hex(0x5A5290), kIndigo}));
        gothic.DrawCentred(c, b.label, b.x + 48, 51, 18, kCream);
    }
    Fill(c, {684, 22, 796, 132}, RoundBox(685, 23, 795, 131, 10), Hex(0xD8CFC0));
    gothic.DrawCentred(c, "ごみ箱", 740, 84, 16, Hex(0x6A6478));
    // Four blocks of 20 cells, 208 px apart. Each block has two columns 105 px apart and ten rows
    // 42 px apart from y = 152, so cell i of block j sits at x = 208j + 105(i % 2) + 10. Cell 19
    // of block 3 is at (739, 530), and block 3's header reads 61-80.
    for (int j = 0; j < 4; ++j) {
        gothic.Draw(c, std::to_string(20 * j + 1) + "-" + std::to_string(20 * j + 20),
                    F(208 * j + 12), 146, 12, Hex(0x6A6478));
        for (int i = 0; i < 20; ++i) {
            const float x = F(208 * j + 105 * (i % 2) + 10);
            const float y = F(42 * (i / 2) + 152);
            Fill(c, {x, y, x + 48, y + 40},
                 Subtract(RoundBox(x, y, x + 48, y + 40, 6),
                          RoundBox(x + 1, y + 1, x + 47, y + 39, 5)),
                 Hex(0xB8AE98));
        }
    }
    Fill(c, {0, 574, kW, 600}, RoundBox(24, 576, 736, 600, 6), Hex(0xFBF7EC));
    return c.ToSurface();
}

// The organise screen's parts, in the rows the engine reads: the floating icon (144..183) and the
// slot icon (184..223), each with its mask to its right; the buttons' highlight mask (224..271)
// and the highlighted copy (272..319) and move (320..367) buttons.
tavrin::Surface OrganiseParts(Font& gothic) {
    Canvas c(96, 368);
    // lift moves every shape of the icon up and to the left by that many pixels. The colour goes
    // into columns 0..47 at row top, and the mask copies into columns 48..95 of the same rows.
    auto icon = [&](float top, Colour face, float lift) {
        Mask m(48, 40);
        Canvas icon(48, 40);
        Fill(icon, {0, 0, 48, 40}, RoundBox(4 - lift, 3 - lift, 44 - lift, 37 - lift, 6),
             Vertical(0, 40, {face, Scale(face, 0.7f)}), 1.0f, 1.0f, &m);
        Fill(icon, {0, 0, 48, 40}, RoundBox(10 - lift, 10 - lift, 38 - lift, 16 - lift, 2), kCream);
        Fill(icon, {0, 0, 48, 40}, RoundBox(10 - lift, 20 - lift, 30 - lift, 24 - lift, 2), kCream);
        c.Paste(icon, 0, 0, 48, 40, 0, static_cast<int>(top));
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 48; ++x) {
                const float a = m.At(x, y);
                c.At(48 + x, static_cast<int>(top) + y) = {a, a, a};
            }
        }
    };
    icon(144, kAmber, 2);
    icon(184, kLavender, 0);
    Mask highlight(96, 48);
    // This canvas only serves to fill the highlight mask; its colours are never copied into the
    // sheet.
    Canvas unused(96, 48);
    Fill(unused, {0, 0, 96, 48}, RoundBox(1, 1, 95, 47, 10), kWhite, 1.0f, 1.0f, &highlight);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 96; ++x) {
            const float a = highlight.At(x, y);
            c.At(x, 224 + y) = {a, a, a};
        }
    }
    const struct {
        int top;
        const char* label;
    } lit[] = {{272, "コピー"}, {320, "移動"}};
    // The lit copy and move buttons in amber, with dark labels, each 48 rows tall.
    for (const auto& b : lit) {
        const float t = F(b.top);
        Fill(c, {0, t, 96, t + 48}, RoundBox(1, t + 1, 95, t + 47, 10),
             Vertical(t, t + 48, {kAmber, Hex(0xC98A40)}));
        gothic.DrawCentred(c, b.label, 48, t + 31, 18, kCharcoal);
    }
    return c.ToSurface();
}

// The backlog's scroll bar as the list reads it: colour in columns 0..31, coverage in columns
// 96..127, one row per screen row from y = 10; the up arrow takes rows 0..19, the track rows
// 20..549 and the down arrow rows 550..569.
tavrin::Surface BacklogBar() {
    constexpr int kRows = 570;
    Canvas c(128, kRows);
    Canvas face(32, kRows);
    Mask m(32, kRows);
    // The track, rows 21..549, is drawn at 0.75 opacity, which also limits its coverage. The two
    // arrows are fully opaque.
    Fill(face, {0, 0, 32, F(kRows)}, RoundBox(11, 21, 21, 549, 5),
         Vertical(21, 549, {Mix(kIndigo, kLavender, 0.5f), Mix(kIndigo, kLavender, 0.3f)}), 1.0f,
         0.75f, &m);
    Fill(face, {0, 0, 32, 20}, Polygon({{16, 3}, {27, 17}, {5, 17}}), kCream, 1.0f, 1.0f, &m);
    Fill(face, {0, 550, 32, 570}, Polygon({{16, 567}, {27, 553}, {5, 553}}), kCream, 1.0f, 1.0f,
         &m);
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < 32; ++x) {
            c.At(x, y) = face.At(x, y);
            c.At(96 + x, y) = Scale(kWhite, m.At(x, y));
        }
    }
    return c.ToSurface();
}

// A w by 2h sheet: colour above, coverage below. The corner radius is a third of the shorter side,
// so 24 x 20 gives about 6.67.
tavrin::Surface StackedMarker(int w, int h, Colour colour) {
    Canvas c(w, 2 * h);
    Mask m(w, h);
    Canvas top(w, h);
    Fill(top, {0, 0, F(w), F(h)}, RoundBox(1, 1, F(w) - 1, F(h) - 1, F(std::min(w, h)) / 3), colour,
         1.0f, 1.0f, &m);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            c.At(x, y) = top.At(x, y);
            c.At(x, y + h) = Scale(kWhite, m.At(x, y));
        }
    }
    return c.ToSurface();
}

// The backlog's voice button: a plate as wide as the row's click area (96 pixels), colour in
// the left half and coverage in the right half.
tavrin::Surface VoiceButton(Font& gothic) {
    constexpr int kBw = 96, kBh = 18;
    Canvas c(2 * kBw, kBh);
    Mask m(kBw, kBh);
    Canvas left(kBw, kBh);
    // The plate is drawn at 0.85 opacity and adds its coverage to m.
    Fill(left, {0, 0, F(kBw), F(kBh)}, RoundBox(1, 1, F(kBw) - 1, F(kBh) - 1, 7),
         Vertical(1, F(kBh) - 1, {Mix(kLavender, kIndigo, 0.2f), Mix(kLavender, kIndigo, 0.6f)}),
         1.0f, 0.85f, &m);
    // A speaker icon (a box and a trapezoid) and a sound-wave stroke, both also added to the
    // coverage.
    Fill(left, {0, 0, 30, F(kBh)},
         Union(RoundBox(8, 7, 12, 11, 1), Polygon({{11, 7}, {16, 3}, {16, 15}, {11, 11}})), kCream,
         1.0f, 1.0f, &m);
    Fill(left, {0, 0, 30, F(kBh)}, Stroke({19, 5}, {23, 9}, {19, 13}, 1.5f), kCream, 1.0f, 1.0f,
         &m);
    // The label also writes into m, so the text keeps full coverage over the translucent plate.
    gothic.Draw(left, "VOICE", 32, 14, 13, kCream, 1.0f, &m);
    for (int y = 0; y < kBh; ++y) {
        for (int x = 0; x < kBw; ++x) {
            c.At(x, y) = left.At(x, y);
            c.At(kBw + x, y) = Scale(kWhite, m.At(x, y));
        }
    }
    return c.ToSurface();
}

tavrin::Surface TreePlates() {
    Canvas c(136, 120);
    // Two strips, 60 rows apart: a plate in rows 0..29 with its coverage at 0.9 in rows 30..59,
    // then a second colouring in rows 60..119.
    for (int strip = 0; strip < 2; ++strip) {
        const float y0 = F(strip) * 60;
        Mask m(136, 30);
        Canvas plate(136, 30);
        Fill(plate, {0, 0, 136, 30}, RoundBox(1, 1, 135, 29, 8),
             Vertical(0, 30,
                      strip == 0 ? std::vector<Colour>{Hex(0x4A3F7A), kIndigo}
                                 : std::vector<Colour>{kLavender, Hex(0x6A5AA0)}),
             1.0f, 1.0f, &m);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 136; ++x) {
                c.At(x, static_cast<int>(y0) + y) = plate.At(x, y);
                c.At(x, static_cast<int>(y0) + 30 + y) = Scale(kWhite, m.At(x, y) * 0.9f);
            }
        }
    }
    return c.ToSurface();
}

// ---- the viewer's pages -------------------------------------------------------------------
// Every page shares one layout, which the layout script "view" repeats: six slots of 160 x 120,
// previous, next and leave below them, and the page tabs at the top right.

constexpr int kSlotW = 160, kSlotH = 120;
// Top-left corners of the six slots: two rows of three, 240 px apart across and 180 px apart down.
constexpr std::array<std::array<int, 2>, 6> kSlotAt = {
    {{80, 120}, {320, 120}, {560, 120}, {80, 300}, {320, 300}, {560, 300}}};
struct PageButton {
    Box box;
    const char* label;
};
// The first two entries are previous and next, which ViewerPage skips when setButtons is false.
// The last three are the page tabs.
const std::array<PageButton, 6> kPageButtons = {{
    {{240, 520, 360, 570}, "前へ"},
    {{440, 520, 560, 570}, "次へ"},
    {{640, 520, 760, 570}, "もどる"},
    {{480, 20, 580, 60}, "CG"},
    {{590, 20, 690, 60}, "回想"},
    {{700, 20, 790, 60}, "音楽"},
}};

// setButtons: previous and next, which only a page of more than one set has.
Canvas ViewerPage(Font& mincho, Font& gothic, const char* title, bool lit, bool setButtons) {
    Canvas c(800, 600);
    VerticalGradient(c, {kDeepNight, kIndigo, Hex(0x3A2E5A)});
    Grain(c, 0.01f, 31);
    mincho.Draw(c, title, 60, 78, 34, kCream);
    for (const auto& [x, y] : kSlotAt) {
        // Each slot's frame starts 4 px outside its corner and is 8 px larger, gold when lit. The
        // charcoal well drawn next is where Sheet pastes thumbnails.
        const float x0 = F(x) - 4, y0 = F(y) - 4;
        Fill(c, {x0 - 2, y0 - 2, x0 + kSlotW + 10, y0 + kSlotH + 10},
             RoundBox(x0, y0, x0 + kSlotW + 8, y0 + kSlotH + 8, 6), lit ? kGold : kLavender);
        Fill(c, {F(x), F(y), F(x + kSlotW), F(y + kSlotH)},
             RoundBox(F(x), F(y), F(x + kSlotW), F(y + kSlotH), 2), kCharcoal);
    }
    for (size_t i = 0; i < kPageButtons.size(); ++i) {
        if (i < 2 && !setButtons) continue;
        const PageButton& b = kPageButtons[i];
        const Box& r = b.box;
        Fill(c, {r.x0 - 2, r.y0 - 2, r.x1 + 2, r.y1 + 2},
             RoundBox(r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1, 10),
             Vertical(r.y0, r.y1,
                      lit ? std::vector<Colour>{kCream, kGold}
                          : std::vector<Colour>{kLavender, Hex(0x4A3F7A)}));
        // Labels are centred across the box with their baseline 8 px below its middle; the box
        // 520..570 puts it at 553.
        gothic.DrawCentred(c, b.label, (r.x0 + r.x1) / 2, r.y1 - (r.y1 - r.y0) / 2 + 8, 20,
                           lit ? kCharcoal : kCream);
    }
    return c;
}

// A picture made small for its slot: the mean of each 5 x 5 block.
void PasteThumbnail(tavrin::Surface& sheet, const tavrin::Surface& picture, int dx, int dy) {
    // step is the picture width over 160, at least 1. An 800-wide picture gives 5, so each slot
    // pixel averages a 5 x 5 block, and only the top 600 rows are read. Source pixels past the
    // picture's edge are skipped and n counts only those read, so pixels with nothing to read come
    // out black.
    const int step = std::max(1, picture.Width() / kSlotW);
    for (int y = 0; y < kSlotH; ++y) {
        for (int x = 0; x < kSlotW; ++x) {
            int sum[3] = {0, 0, 0};
            int n = 0;
            for (int j = 0; j < step; ++j) {
                for (int i = 0; i < step; ++i) {
                    const int sx = x * step + i, sy = y * step + j;
                    if (sx >= picture.Width() || sy >= picture.Height()) continue;
                    // Rows are read and written as 3 bytes per pixel.
                    const uint8_t* p = picture.Row(sy) + 3 * sx;
                    for (int k = 0; k < 3; ++k) sum[k] += p[k];
                    ++n;
                }
            }
            uint8_t* out = sheet.Row(dy + y) + 3 * (dx + x);
            for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(n ? sum[k] / n : 0);
        }
    }
}

// Returns the first picture with that name, or null. The pointer points into the vector, so it is
// used before the vector grows again.
const tavrin::Surface* Find(const std::vector<Picture>& pictures, std::string_view name) {
    for (const Picture& p : pictures) {
        if (p.name == name) return &p.surface;
    }
    return nullptr;
}

// The page with a picture in each of its first slots; lit, the pictures are brightened, so that
// the hover picture shows the slot under the pointer with its picture, only lighter.
tavrin::Surface Sheet(const Canvas& page, const std::vector<Picture>& pictures,
                      const std::vector<std::string>& names, bool lit = false) {
    tavrin::Surface sheet = page.ToSurface();
    // Names past the sixth are ignored. A name not yet in pictures leaves its slot as the page
    // drew it.
    for (size_t i = 0; i < names.size() && i < kSlotAt.size(); ++i) {
        if (const tavrin::Surface* p = Find(pictures, names[i])) {
            PasteThumbnail(sheet, *p, kSlotAt[i][0], kSlotAt[i][1]);
        }
    }
    if (!lit) return sheet;
    // All six slots are brightened, empty or not. Each byte moves a quarter of the way to 255: 100
    // becomes 100 + 155 / 4 = 138 with integer division.
    for (const auto& [x, y] : kSlotAt) {
        for (int row = y; row < y + kSlotH; ++row) {
            uint8_t* p = sheet.Row(row) + 3 * x;
            for (int i = 0; i < 3 * kSlotW; ++i)
                p[i] = static_cast<uint8_t>(p[i] + (255 - p[i]) / 4);
        }
    }
    return sheet;
}

Canvas LockPlate(Font& gothic) {
    Canvas c(kSlotW, kSlotH);
    VerticalGradient(c, {Hex(0x3A3450), Hex(0x1E1A2C)});
    // A padlock: a rounded body with a shackle ring on top, the ring being the gap between two
    // circles.
    Fill(c, {60, 30, 100, 80},
         Union(RoundBox(66, 52, 94, 76, 3), Subtract(Circle(80, 50, 11), Circle(80, 50, 7))),
         Scale(kLavender, 0.8f));
    gothic.DrawCentred(c, "まだ見ていません", 80, 102, 14, kCream, 0.8f);
    return c;
}

// The music room's slots: a plate per track with its name.
constexpr std::array<const char*, 3> kTrackNames = {"夏の庭", "夕暮れ", "灯籠の夜"};
constexpr std::array<const char*, 3> kTrackNumbers = {"第一曲", "第二曲", "第三曲"};

// The music room as the player first sees it: every track's slot named, none playing (lit:
// the frames of the pointer's look).
Canvas MusicPage(Font& mincho, Font& gothic, bool lit) {
    Canvas c = ViewerPage(mincho, gothic, "音楽室", lit, false);
    // Each slot gets its track number 50 px below its top and its name 90 px below, both centred
    // 80 px in. Only the first three slots are used.
    for (size_t i = 0; i < kTrackNames.size(); ++i) {
        const float x = F(kSlotAt[i][0]), y = F(kSlotAt[i][1]);
        gothic.DrawCentred(c, kTrackNumbers[i], x + 80, y + 50, 18, kLavender);
        mincho.DrawCentred(c, kTrackNames[i], x + 80, y + 90, 20, kCream);
    }
    return c;
}

// The slot of the track playing.
Canvas MusicSheet(Font& mincho, Font& gothic) {
    // Every track's slot is filled amber with dark text, the look of a slot whose track is
    // playing.
    Canvas c = ViewerPage(mincho, gothic, "音楽室", false, false);
    const auto& names = kTrackNames;
    const auto& numbers = kTrackNumbers;
    for (size_t i = 0; i < names.size(); ++i) {
        const float x = F(kSlotAt[i][0]), y = F(kSlotAt[i][1]);
        Fill(c, {x, y, x + kSlotW, y + kSlotH}, RoundBox(x, y, x + kSlotW, y + kSlotH, 2),
             Vertical(y, y + kSlotH, {Mix(kAmber, kCream, 0.5f), kAmber}));
        gothic.DrawCentred(c, numbers[i], x + 80, y + 50, 18, kCharcoal);
        mincho.DrawCentred(c, names[i], x + 80, y + 90, 20, kCharcoal);
    }
    return c;
}

void ViewerPictures(std::vector<Picture>& out, Font& mincho, Font& gothic) {
    // Sheet reads thumbnails from out itself, so the pictures named in set0, set1 and scenes must
    // already be there. Each Sheet call finishes before its push_back, so no pointer into out
    // outlives the vector's growth.
    const Canvas cg = ViewerPage(mincho, gothic, "CGギャラリー", false, true);
    const Canvas cgLit = ViewerPage(mincho, gothic, "CGギャラリー", true, true);
    const std::vector<std::string> set0 = {"Aev01", "Aev02", "Agarden"};
    const std::vector<std::string> set1 = {"Aev03", "Aroom"};
    // For each page: the plain page, then lit sheets with thumbnails (suffix h) and plain sheets
    // with thumbnails (suffix s), one per set.
    out.push_back({"v_cg", cg.ToSurface()});
    out.push_back({"v_cgh0", Sheet(cgLit, out, set0, true)});
    out.push_back({"v_cgh1", Sheet(cgLit, out, set1, true)});
    out.push_back({"v_cgs0", Sheet(cg, out, set0)});
    out.push_back({"v_cgs1", Sheet(cg, out, set1)});
    const Canvas replay = ViewerPage(mincho, gothic, "シーン回想", false, false);
    const std::vector<std::string> scenes = {"Aev01", "Aev03", "Anight"};
    out.push_back({"v_rp", replay.ToSurface()});
    out.push_back(
        {"v_rph", Sheet(ViewerPage(mincho, gothic, "シーン回想", true, false), out, scenes, true)});
    out.push_back({"v_rps", Sheet(replay, out, scenes)});
    out.push_back({"v_mu", MusicPage(mincho, gothic, false).ToSurface()});
    out.push_back({"v_muh", MusicPage(mincho, gothic, true).ToSurface()});
    out.push_back({"v_mus", MusicSheet(mincho, gothic).ToSurface()});
    out.push_back({"v_lock", LockPlate(gothic).ToSurface()});
}

// The pictures the engine draws its window, buttons, choices, backlog, tree and save screens
// with, in the layouts it reads.
void SystemPictures(std::vector<Picture>& out, Font& mincho, Font& gothic) {
    // The same choice plate at two widths, 400 and 720.
    out.push_back({"sys_sw", ChoiceButton(400)});
    out.push_back({"sys_sw2", ChoiceButton(720)});
    out.push_back({"sys_qbtn", QuickButtons()});
    out.push_back({"sys_clickw", ClickWait()});
    out.push_back({"sys_gaiji", Gaiji()});
    out.push_back({"sys_tips", Tips()});
    out.push_back({"sys_tw0", WindowStyle()});
    out.push_back({"sys_blog", BacklogBackdrop(gothic)});
    out.push_back({"sys_cld", DatePlate()});
    out.push_back({"sys_m1btn", MenuButtons(gothic)});
    out.push_back({"sys_bl_bar", BacklogBar()});
    out.push_back({"sys_bl_cur", StackedMarker(24, 20, kCream)});
    out.push_back({"sys_blVR.bmp", VoiceButton(gothic)});
    out.push_back({"sys_st", TreePlates()});
    out.push_back({"sl_load", SaveListScreen(mincho, gothic, "ロード")});
    out.push_back({"sl_save", SaveListScreen(mincho, gothic, "セーブ")});
    out.push_back({"sl_edit", OrganiseScreen(mincho, gothic)});
    out.push_back({"sl_parts", OrganiseParts(gothic)});
}

}  // namespace

std::vector<Picture> DrawStarterPictures(Font& mincho, Font& gothic) {
    std::vector<Picture> out;
    out.push_back({"Agarden", Garden().ToSurface()});
    // A smaller set: the garden background, one sprite pair (Bhero and Mhero) and the system
    // pictures, with no viewer pages.
    const Look hero{Hair::Long,    Hex(0x3A2E4A), Hex(0xFBE3D3), Hex(0x9C8CC8), Hex(0x6A5A9C),
                    Hex(0xD0555F), Hex(0x6A4AA0), true,          false};
    Character(out, "hero", hero, {Eyes::Open, Mouth::Smile, Brows::Neutral, true});
    SystemPictures(out, mincho, gothic);
    return out;
}

std::vector<Picture> DrawAllPictures(Font& mincho, Font& gothic) {
    std::vector<Picture> out;
    // Adds a canvas under a name, leaving Picture's other fields at their defaults.
    auto add = [&out](std::string name, const Canvas& c) {
        out.push_back({std::move(name), c.ToSurface()});
    };
    add("Agarden", Garden());
    add("Asunset", Sunset());
    add("Anight", Night(true));
    add("Aroom", Room());
    add("Acard", Card());
    add("Atitle", Title(mincho, gothic));
    add("Asky", TallSky());
    add("Aev01", EventLantern());
    add("Aev02", EventFlower());
    add("Aev03", EventDawn());
    add("Pgarden", GardenParts());
    // Arain is pushed directly so that its third field can be set to true, which add leaves at its
    // default.
    out.push_back({"Arain", Rain().ToSurface(), true});

    // aoi has the same look as the starter set's hero.
    const Look aoi{Hair::Long,    Hex(0x3A2E4A), Hex(0xFBE3D3), Hex(0x9C8CC8), Hex(0x6A5A9C),
                   Hex(0xD0555F), Hex(0x6A4AA0), true,          false};
    const Look minato{Hair::Short,   Hex(0x6B4A34), Hex(0xF6DAC6), Hex(0x7FA37A), Hex(0x4E7050),
                      Hex(0xF2B36B), Hex(0x5A7A3A), false,         false};
    const Look chiyo{Hair::Bun,     Hex(0xB8B2B8), Hex(0xF3D8C8), Hex(0x34406A), Hex(0x232C4E),
                     Hex(0xE48A8A), Hex(0x5A4A40), false,         true};
    // Each call adds a B and M pair. Only the leading Expression fields are given, so blush and
    // tear stay off unless listed.
    Character(out, "aoi1", aoi, {Eyes::Open, Mouth::Smile, Brows::Neutral, true});
    Character(out, "aoi2", aoi, {Eyes::Wide, Mouth::Open, Brows::Raised});
    Character(out, "aoi3", aoi, {Eyes::Down, Mouth::Frown, Brows::Worried, false, true});
    Character(out, "minato1", minato, {Eyes::Open, Mouth::Smile, Brows::Neutral});
    Character(out, "minato2", minato, {Eyes::Smile, Mouth::Laugh, Brows::Raised});
    Character(out, "minato3", minato, {Eyes::Open, Mouth::Flat, Brows::Firm});
    Character(out, "chiyo1", chiyo, {Eyes::Smile, Mouth::Smile, Brows::Neutral, true});
    Character(out, "chiyo2", chiyo, {Eyes::Open, Mouth::Frown, Brows::Worried});

    // The system, viewer and recollection pictures come after the backgrounds and events, because
    // the viewer sheets look those up by name in out.
    SystemPictures(out, mincho, gothic);
    ViewerPictures(out, mincho, gothic);
    RecollectionPictures(out, mincho, gothic);
    return out;
}

}  // namespace demo
