#pragma once

// A small anti-aliased painter for the demo's pictures: shapes are signed distance functions,
// so every edge gets a smooth coverage ramp and masks come out soft by construction.
// Everything is deterministic: no clock, no unseeded randomness.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/graphics/surface.h"

namespace demo {

struct Colour {
    float r = 0, g = 0, b = 0;
};

constexpr Colour Hex(uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f};
}

Colour Mix(Colour a, Colour b, float t);
Colour Scale(Colour a, float k);

struct Vec {
    float x = 0, y = 0;
};

// Coverage of one layer, 0 (transparent) to 1 (opaque).
class Mask {
  public:
    Mask(int width, int height) : width_(width), height_(height), v_(Size(width, height), 0.0f) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    float& At(int x, int y) { return v_[Index(x, y)]; }
    float At(int x, int y) const { return v_[Index(x, y)]; }
    // Adds coverage a in the way layers stack: the union of soft shapes stays soft.
    void Add(int x, int y, float a) {
        float& m = At(x, y);
        m = m + a * (1.0f - m);
    }
    // Grey picture: coverage 1 is white (the engine reads the blue byte as opacity).
    tavrin::Surface ToSurface() const;

  private:
    static size_t Size(int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h); }
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }
    int width_, height_;
    std::vector<float> v_;
};

class Canvas {
  public:
    Canvas(int width, int height, Colour fill = {});
    int Width() const { return width_; }
    int Height() const { return height_; }
    Colour& At(int x, int y) { return px_[Index(x, y)]; }
    Colour At(int x, int y) const { return px_[Index(x, y)]; }
    void Blend(int x, int y, Colour c, float a);
    tavrin::Surface ToSurface() const;
    // Copies a rectangle of src to (dx, dy), clipped.
    void Paste(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy);

  private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }
    int width_, height_;
    std::vector<Colour> px_;
};

// Signed distance in pixels: negative inside.
using Sdf = std::function<float(float x, float y)>;
using Paint = std::function<Colour(float x, float y)>;

struct Box {
    float x0, y0, x1, y1;
};

// Fills a shape over its bounding box. softness widens the edge ramp (1 = one pixel);
// opacity scales the coverage. When mask is given, the coverage is added to it too.
void Fill(Canvas& c, Box bounds, const Sdf& shape, const Paint& paint, float softness = 1.0f,
          float opacity = 1.0f, Mask* mask = nullptr);
void Fill(Canvas& c, Box bounds, const Sdf& shape, Colour colour, float softness = 1.0f,
          float opacity = 1.0f, Mask* mask = nullptr);

// Shapes.
Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf RoundBox(float x0, float y0, float x1, float y1, float radius);
Sdf Capsule(Vec a, Vec b, float r);
Sdf Polygon(std::vector<Vec> points);
Sdf Union(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
// A quadratic curve drawn as a chain of capsules.
Sdf Stroke(Vec a, Vec control, Vec b, float width);

Box BoundsOfCircle(float cx, float cy, float r);

// Gradients and texture.
Paint Vertical(float y0, float y1, std::vector<Colour> stops);
Paint Radial(float cx, float cy, float r, Colour inner, Colour outer);
float Noise(float x, float y, uint32_t seed);  // smooth value noise in 0..1
void VerticalGradient(Canvas& c, std::vector<Colour> stops, int y0 = 0, int y1 = -1);
void Glow(Canvas& c, float cx, float cy, float r, Colour colour, float strength);
void Grain(Canvas& c, float amount, uint32_t seed);
void Vignette(Canvas& c, float strength);

// Text through FreeType with the IPA faces found by fontconfig.
class Font {
  public:
    static std::unique_ptr<Font> Open(std::string_view family);
    ~Font();
    // Width in pixels of a UTF-8 text at this pixel size.
    float Measure(std::string_view utf8, int size);
    // Draws a UTF-8 text with its baseline at y; x is the left edge.
    void Draw(Canvas& c, std::string_view utf8, float x, float y, int size, Colour colour,
              float opacity = 1.0f, Mask* mask = nullptr);
    void DrawCentred(Canvas& c, std::string_view utf8, float cx, float y, int size, Colour colour,
                     float opacity = 1.0f, Mask* mask = nullptr);

  private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

std::vector<char32_t> DecodeUtf8(std::string_view text);

// Releases fontconfig's process-wide state once every Font is gone.
void ReleaseFontLibrary();

}  // namespace demo
