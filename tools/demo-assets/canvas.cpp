/*
 * Software painter that keeps a float RGB Canvas and a float coverage Mask, fills shapes given as
 * signed distance functions with an anti-aliased edge ramp, applies whole-picture effects, and
 * draws text through fontconfig and FreeType. Shape builders and paints return closures that Fill
 * samples at each pixel centre inside a padded bounding box, blending the paint by coverage and
 * optionally stacking the same coverage into a Mask. Colours may stray outside 0..1 while painting
 * and are clamped only when ToSurface turns them into bytes. A Font comes only from Font::Open,
 * and fontconfig's global state is released separately through ReleaseFontLibrary.
 */
#include "canvas.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace demo {

// Linear interpolation per channel with no clamping of t: t 0 gives a, t 1 gives b, t 0.25 between
// black and white gives 0.25 grey.
Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}

namespace {

// Out-of-range channels are clamped first, then rounded: 0.5 maps to 127.5 and rounds to 128.
uint8_t ToByte(float v) {
    const float c = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// Coverage becomes the same byte in all three channels, so any channel the engine reads holds the
// opacity.
tavrin::Surface Mask::ToSurface() const {
    tavrin::Surface s(width_, height_);
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = s.Row(y);
        for (int x = 0; x < width_; ++x) {
            const uint8_t v = ToByte(At(x, y));
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
        }
    }
    return s;
}

// Every pixel starts as fill; width times height is computed in size_t so large sizes do not
// overflow int.
Canvas::Canvas(int width, int height, Colour fill)
    : width_(width),
      height_(height),
      px_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

// Silently ignores pixels off the canvas and zero or negative coverage, and caps coverage at 1 so
// Mix never extrapolates past c.
void Canvas::Blend(int x, int y, Colour c, float a) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || a <= 0.0f) return;
    Colour& d = At(x, y);
    d = Mix(d, c, std::min(a, 1.0f));
}

tavrin::Surface Canvas::ToSurface() const {
    tavrin::Surface s(width_, height_);
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = s.Row(y);
        for (int x = 0; x < width_; ++x) {
            const Colour c = At(x, y);
            // Surface bytes are laid out blue, green, red, the order the JPEG and movie writers
            // expect when they read surfaces.
            row[3 * x] = ToByte(c.b);
            row[3 * x + 1] = ToByte(c.g);
            row[3 * x + 2] = ToByte(c.r);
        }
    }
    return s;
}

// Each pixel is clipped against both source and destination separately, so a rectangle partly off
// either canvas copies only the overlap.
void Canvas::Paste(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int fx = sx + x, fy = sy + y, tx = dx + x, ty = dy + y;
            if (fx < 0 || fy < 0 || fx >= src.Width() || fy >= src.Height()) continue;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            At(tx, ty) = src.At(fx, fy);
        }
    }
}

void Fill(Canvas& c, Box bounds, const Sdf& shape, const Paint& paint, float softness,
          float opacity, Mask* mask) {
    // The box grows by softness plus one pixel so the outer half of the edge ramp, which lies
    // outside the shape, is still visited; it is then clipped to the canvas.
    const float pad = softness + 1.0f;
    const int x0 = std::max(0, static_cast<int>(std::floor(bounds.x0 - pad)));
    const int y0 = std::max(0, static_cast<int>(std::floor(bounds.y0 - pad)));
    const int x1 = std::min(c.Width() - 1, static_cast<int>(std::ceil(bounds.x1 + pad)));
    const int y1 = std::min(c.Height() - 1, static_cast<int>(std::ceil(bounds.y1 + pad)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float d = shape(px, py);
            // Coverage ramps across the edge over softness pixels: with softness 1, a centre at
            // distance -0.5 gets 1, at 0 gets 0.5, at 0.5 gets 0; with softness 2 the ramp runs
            // from -1 to 1.
            const float a = Clamp01(0.5f - d / softness) * opacity;
            if (a <= 0.0f) continue;
            c.Blend(x, y, paint(px, py), a);
            // x and y are already non-negative here, so only the mask's far edges need checking; a
            // mask smaller than the canvas just records less.
            if (mask && x < mask->Width() && y < mask->Height()) mask->Add(x, y, a);
        }
    }
}

void Fill(Canvas& c, Box bounds, const Sdf& shape, Colour colour, float softness, float opacity,
          Mask* mask) {
    // Wraps a flat colour as a paint that ignores position.
    Fill(
        c, bounds, shape, [colour](float, float) { return colour; }, softness, opacity, mask);
}

Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// Distance is measured in radius-normalised space and rescaled by the smaller radius, so it is
// exact for a circle (rx equal to ry gives hypot minus r) and approximate otherwise.
Sdf Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float nx = (x - cx) / rx, ny = (y - cy) / ry;
        const float k = std::hypot(nx, ny);
        return (k - 1.0f) * std::min(rx, ry);
    };
}

Sdf RoundBox(float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The box is shrunk by the corner radius on each side and later grown back by subtracting
    // radius, which rounds the corners.
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        // Inside points get the negative distance to the nearest side; outside points get the
        // distance to the shrunk box's corner or side.
        const float inside = std::min(std::max(qx, qy), 0.0f);
        return outside + inside - radius;
    };
}

Sdf Capsule(Vec a, Vec b, float r) {
    return [=](float x, float y) {
        const float px = x - a.x, py = y - a.y, bx = b.x - a.x, by = b.y - a.y;
        const float len2 = bx * bx + by * by;
        // h is the projection of the point onto the segment clamped to 0..1; a zero-length segment
        // falls back to a circle around a.
        const float h = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - bx * h, py - by * h) - r;
    };
}

Sdf Polygon(std::vector<Vec> v) {
    return [v = std::move(v)](float x, float y) {
        // d becomes the unsigned distance to the nearest edge; inside is toggled once per edge
        // that crosses the horizontal line through the point on the matching side, an even-odd
        // rule that sets the sign.
        float d = 1e30f;
        bool inside = false;
        const size_t n = v.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
            const float wx = x - v[i].x, wy = y - v[i].y;
            const float len2 = ex * ex + ey * ey;
            const float h = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
            d = std::min(d, std::hypot(wx - ex * h, wy - ey * h));
            const bool c1 = y >= v[i].y, c2 = y<v[j].y, c3 = ex * wy> ey * wx;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
        }
        return inside ? -d : d;
    };
}

Sdf Union(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Sdf Intersect(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

// Keeps the parts of a that lie outside b by intersecting a with b's inverted field.
Sdf Subtract(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// Samples the quadratic curve at t = 1/16, 2/16 .. 1 and joins consecutive points with capsules of
// radius width/2; the result is the minimum over all pieces, and callers supply their own bounds
// to Fill.
Sdf Stroke(Vec a, Vec control, Vec b, float width) {
    constexpr int kPieces = 16;
    std::vector<Sdf> parts;
    Vec prev = a;
    for (int i = 1; i <= kPieces; ++i) {
        const float t = static_cast<float>(i) / kPieces, u = 1 - t;
        const Vec p{u * u * a.x + 2 * u * t * control.x + t * t * b.x,
                    u * u * a.y + 2 * u * t * control.y + t * t * b.y};
        parts.push_back(Capsule(prev, p, width / 2));
        prev = p;
    }
    return [parts = std::move(parts)](float x, float y) {
        float d = 1e30f;
        for (const auto& s : parts) d = std::min(d, s(x, y));
        return d;
    };
}

Box BoundsOfCircle(float cx, float cy, float r) {
    return {cx - r, cy - r, cx + r, cy + r};
}

Paint Vertical(float y0, float y1, std::vector<Colour> stops) {
    return [=](float, float y) {
        if (stops.size() == 1) return stops[0];
        // t runs from 0 to the number of segments; with three stops and y halfway, t is 1 and the
        // colour is stops[1].
        const float t = Clamp01((y - y0) / (y1 - y0)) * static_cast<float>(stops.size() - 1);
        // At y1 t equals the segment count, so the index is capped at the last segment and the
        // fraction becomes 1, giving the final stop without reading past the end.
        const size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
        return Mix(stops[i], stops[i + 1], t - static_cast<float>(i));
    };
}

Paint Radial(float cx, float cy, float r, Colour inner, Colour outer) {
    return [=](float x, float y) {
        // Distance from the centre over r, clamped, so everything beyond r is the outer colour.
        return Mix(inner, outer, Clamp01(std::hypot(x - cx, y - cy) / r));
    };
}

namespace {

// Integer hash mixing seed, x and y with multiplies, a rotation and a final xor-shift, so
// neighbouring cells give unrelated values for the same seed.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h *= 0x27D4EB2Fu;
    h ^= h >> 15;
    return h;
}

float HashUnit(int32_t x, int32_t y, uint32_t seed) {
    // Takes the low 16 bits, giving a value in 0..1 inclusive.
    return static_cast<float>(Hash(x, y, seed) & 0xFFFFu) / 65535.0f;
}

}  // namespace

// Value noise: random values at integer lattice points are blended bilinearly with the smoothstep
// weight 3t^2 - 2t^3, so the result stays in 0..1 and has no creases at cell borders.
float Noise(float x, float y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = HashUnit(ix, iy, seed), b = HashUnit(ix + 1, iy, seed);
    const float c = HashUnit(ix, iy + 1, seed), d = HashUnit(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

void VerticalGradient(Canvas& c, std::vector<Colour> stops, int y0, int y1) {
    // A negative y1 means the gradient spans the full canvas height.
    if (y1 < 0) y1 = c.Height();
    const Paint p = Vertical(static_cast<float>(y0), static_cast<float>(y1), std::move(stops));
    // Rows outside y0..y1 take the end colours, so nothing is left unpainted.
    for (int y = 0; y < c.Height(); ++y) {
        // One sample per row at the row centre, since a vertical paint ignores x.
        const Colour row = p(0, static_cast<float>(y) + 0.5f);
        for (int x = 0; x < c.Width(); ++x) c.At(x, y) = row;
    }
}

void Glow(Canvas& c, float cx, float cy, float r, Colour colour, float strength) {
    const int x0 = std::max(0, static_cast<int>(cx - r)),
              x1 = std::min(c.Width(), static_cast<int>(cx + r) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - r)),
              y1 = std::min(c.Height(), static_cast<int>(cy + r) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy) /
                r;
            // Only pixels within r of the centre are touched; brightness falls as (1 - d)^2, so
            // halfway out with strength 1 adds a quarter of the colour.
            if (d >= 1.0f) continue;
            const float k = (1.0f - d) * (1.0f - d) * strength;
            Colour& p = c.At(x, y);
            // Light adds: a glow brightens what lies under it instead of covering it.
            p = {std::min(1.0f, p.r + colour.r * k), std::min(1.0f, p.g + colour.g * k),
                 std::min(1.0f, p.b + colour.b * k)};
        }
    }
}

void Grain(Canvas& c, float amount, uint32_t seed) {
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            // The same offset goes to all three channels, uniform in -amount/2..amount/2 and fixed
            // by seed and position; channels are not clamped here.
            const float n = (HashUnit(x, y, seed) - 0.5f) * amount;
            Colour& p = c.At(x, y);
            p = {p.r + n, p.g + n, p.b + n};
        }
    }
}

void Vignette(Canvas& c, float strength) {
    const float cx = static_cast<float>(c.Width()) / 2, cy = static_cast<float>(c.Height()) / 2;
    // r is half the diagonal, so corners have d 1 and are scaled by 1 - strength while the centre
    // is unchanged.
    const float r = std::hypot(cx, cy);
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) / r;
            c.At(x, y) = Scale(c.At(x, y), 1.0f - strength * d * d);
        }
    }
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte decides how many continuation bytes follow, and its payload bits are kept;
        // for example C3 A9 gives 3 shifted left six bits, ORed with 29 hex, which is E9 hex.
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0   ? b
                      : extra == 1 ? (b & 0x1F)
                      : extra == 2 ? (b & 0x0F)
                                   : (b & 0x07);
        // A sequence running past the end stops decoding; everything before it is kept.
        if (i + static_cast<size_t>(extra) >= text.size()) break;  // cut short
        for (int k = 1; k <= extra; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

void ReleaseFontLibrary() {
    FcFini();
}

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

std::unique_ptr<Font> Font::Open(std::string_view family) {
    FcInit();
    // The :lang=ja suffix asks fontconfig for a face covering Japanese text, and the substitutions
    // fill in defaults before matching.
    const std::string pattern = std::string(family) + ":lang=ja";
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        // The path points into match, so it is copied into file before match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
            file = reinterpret_cast<const char*>(path);
        }
        FcPatternDestroy(match);
    }
    if (file.empty()) return nullptr;
    // Each Font owns its own FreeType library and face; an early null return destroys the
    // half-built Font, whose destructor releases whatever was already created.
    std::unique_ptr<Font> font(new Font());
    font->impl_ = std::make_unique<Impl>();
    if (FT_Init_FreeType(&font->impl_->library) != 0) return nullptr;
    if (FT_New_Face(font->impl_->library, file.c_str(), 0, &font->impl_->face) != 0) {
        return nullptr;
    }
    return font;
}

Font::~Font() {
    if (impl_) {
        if (impl_->face) FT_Done_Face(impl_->face);
        if (impl_->library) FT_Done_FreeType(impl_->library);
    }
}

float Font::Measure(std::string_view utf8, int size) {
    // The pixel size is set on the shared face every call, since Measure and Draw may be called
    // with different sizes.
    FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(size));
    float w = 0;
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (FT_Load_Char(impl_->face, cp, FT_LOAD_NO_BITMAP) != 0) continue;
        // Advances are in 26.6 fixed point, hence the division by 64; characters the face cannot
        // load add no width.
        w += static_cast<float>(impl_->face->glyph->advance.x) / 64.0f;
    }
    return w;
}

void Font::Draw(Canvas& c, std::string_view utf8, float x, float y, int size, Colour colour,
                float opacity, Mask* mask) {
    FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(size));
    float pen = x;
    for (char32_t cp : DecodeUtf8(utf8)) {
        // Rendering yields an 8-bit grey bitmap whose bytes are coverage values.
        if (FT_Load_Char(impl_->face, cp, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) continue;
        const FT_GlyphSlot g = impl_->face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        // bitmap_left is the offset from the pen and bitmap_top the height above the baseline, so
        // the top row lies at y minus bitmap_top; pen is rounded per glyph but keeps its
        // fractional advance.
        const int left = static_cast<int>(std::lround(pen)) + g->bitmap_left;
        const int top = static_cast<int>(std::lround(y)) - g->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r) {
            for (unsigned k = 0; k < bm.width; ++k) {
                const float a =
                    static_cast<float>(bm.buffer[r * static_cast<unsigned>(bm.pitch) + k]) /
                    255.0f * opacity;
                const int px = left + static_cast<int>(k), py = top + static_cast<int>(r);
                // Blend clips to the canvas itself, but the mask needs its own bounds check.
                c.Blend(px, py, colour, a);
                if (mask && px >= 0 && py >= 0 && px < mask->Width() && py < mask->Height()) {
                    mask->Add(px, py, a);
                }
            }
        }
        pen += static_cast<float>(g->advance.x) / 64.0f;
    }
}

void Font::DrawCentred(Canvas& c, std::string_view utf8, float cx, float y, int size, Colour colour,
                       float opacity, Mask* mask) {
    // The left edge is half the measured width before cx.
    Draw(c, utf8, cx - Measure(utf8, size) / 2, y, size, colour, opacity, mask);
}

}  // namespace demo
