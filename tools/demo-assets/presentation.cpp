#include "presentation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "jpeg_writer.h"
#include "core/resources/file_io.h"

namespace fs = std::filesystem;
using tavrin::Surface;

namespace demo {
namespace {

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

Surface Crop(const Surface& from, int x, int y, int w, int h) {
    Surface out(w, h);
    for (int r = 0; r < h; ++r) {
        std::copy_n(from.Row(y + r) + 3 * x, 3 * w, out.Row(r));
    }
    return out;
}

// The lantern's flame as it flickers: frame i's brightening of the glow, in -0.2..0.35, and 0
// for the last frame, which must match the scene so that the picture left behind is the scene.
float Flicker(int i, int last) {
    if (i == last) return 0.0f;
    const float t = static_cast<float>(i);
    return 0.08f + 0.17f * std::sin(t * 1.7f) * std::cos(t * 0.63f) + 0.1f * std::sin(t * 4.1f);
}

// The scene's region of the animation with the glow around the lantern scaled by 1 + amount;
// the change fades to nothing within kFlameRadius of the flame, so partial frames leave no seam.
constexpr float kFlameX = 100, kFlameY = 120, kFlameRadius = 58;
Surface LanternFrame(const Surface& scene, float amount) {
    Surface f = Crop(scene, kLanternX, kLanternY, kLanternWidth, kLanternHeight);
    for (int y = 0; y < f.Height(); ++y) {
        uint8_t* row = f.Row(y);
        for (int x = 0; x < f.Width(); ++x) {
            const float d =
                std::hypot(static_cast<float>(x) - kFlameX, static_cast<float>(y) - kFlameY) /
                kFlameRadius;
            if (d >= 1.0f) continue;
            const float w = (1 - d) * (1 - d) * (1 + 2 * d);  // smooth to 0 at the radius
            // Warmer light: red grows most, blue least.
            const float k[3] = {1 + 0.6f * amount * w, 1 + 0.9f * amount * w, 1 + amount * w};
            for (int c = 0; c < 3; ++c) row[3 * x + c] = Byte(row[3 * x + c] * k[c]);
        }
    }
    return f;
}

// The rectangle of the frame that partial frames cover: everything the flicker changes.
constexpr int kPartX = 40, kPartY = 60, kPartW = 120, kPartH = 120;

// A soft crackle of burning wick under a low hum, one sample per frame period's worth.
Sound LanternSound(int milliseconds) {
    Sound s;
    s.name = "sound";
    s.rate = kMusicRate;
    const int n = s.rate * milliseconds / 1000;
    s.samples.resize(static_cast<size_t>(n));
    uint32_t seed = 0x1A2B3C4Du;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    float crackle = 0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(s.rate);
        if (next() < 0.0009f) crackle = 0.5f + 0.5f * next();
        crackle *= 0.985f;
        const float fade = std::min({1.0f, t / 0.2f, (static_cast<float>(n - i) / s.rate) / 0.3f});
        const float v =
            0.06f * std::sin(2 * 3.14159265f * 110 * t) * (0.7f + 0.3f * std::sin(t * 9)) +
            crackle * (next() * 2 - 1) * 0.5f;
        s.samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(std::clamp(v * fade, -1.0f, 1.0f) * 20000));
    }
    return s;
}

}  // namespace

Picture FireflySheet() {
    constexpr int kSize = 32;
    Surface sheet(kSize, 2 * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f);
            const float glow = std::clamp(1 - d / 15.5f, 0.0f, 1.0f);
            const float core = std::clamp(1 - d / 5.0f, 0.0f, 1.0f);
            uint8_t* image = sheet.Row(y) + 3 * x;
            image[0] = Byte(90 + 150 * core);  // blue
            image[1] = Byte(235 + 20 * core);  // green
            image[2] = Byte(190 + 65 * core);  // red
            const uint8_t a = Byte(255 * std::min(1.0f, glow * glow * 1.6f));
            uint8_t* mask = sheet.Row(kSize + y) + 3 * x;
            mask[0] = mask[1] = mask[2] = a;
        }
    }
    return {"Sfly", std::move(sheet)};
}

std::string WriteLanternAnimation(const Surface& scene, const fs::path& dir) {
    constexpr int kFrames = 25;
    constexpr int kPeriod = 80;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    std::string list = "# The lantern of the scene Aev01 flickering; made by demo-assets.\n";
    list += "period " + std::to_string(kPeriod) + "\n";
    list += "size " + std::to_string(kLanternWidth) + " " + std::to_string(kLanternHeight) + "\n";
    list += "sound sound.wav\n";
    for (int i = 0; i < kFrames; ++i) {
        // Full frames now and then and at the end, catch-up frames before them, and partial
        // frames (the flame only) in between.
        const int kind = i % 6 == 0 || i == kFrames - 1 ? 0 : i % 6 == 5 ? 2 : 1;
        const Surface full = LanternFrame(scene, Flicker(i, kFrames - 1));
        char name[16];
        std::snprintf(name, sizeof name, "%03d.jpg", i);
        const Surface picture = kind == 0 ? full : Crop(full, kPartX, kPartY, kPartW, kPartH);
        if (!WriteJpegFile(picture, dir / name, 92)) return "cannot write " + (dir / name).string();
        list += "frame " + std::string(name) + " " + std::to_string(kind) + " " +
                std::to_string(kind == 0 ? 0 : kPartX) + " " +
                std::to_string(kind == 0 ? 0 : kPartY) + "\n";
    }
    if (!WriteWav(LanternSound(kFrames * kPeriod), dir / "sound.wav"))
        return "cannot write " + (dir / "sound.wav").string();
    if (!tavrin::WriteFileAtomic(
            dir / "anim.txt",
            tavrin::ByteSpan(reinterpret_cast<const uint8_t*>(list.data()), list.size()))) {
        return "cannot write " + (dir / "anim.txt").string();
    }
    return {};
}

MovieRecipe OpeningMovie(const Surface& title, const Sound& music) {
    MovieRecipe r;
    r.framesPerSecond = 25;
    r.frames = 100;
    const int frames = r.frames;
    // A window of the picture that widens from 88% to the whole, drifting from the lower right;
    // the first second fades in from black and the last 0.6 s fades out to it.
    r.draw = [&title, frames](int i, Surface& out) {
        const float t = static_cast<float>(i) / static_cast<float>(frames - 1);
        const float scale = 0.88f + 0.12f * t;
        const float w = 800 * scale, h = 600 * scale;
        const float x0 = (800 - w) * 0.8f, y0 = (600 - h) * 0.7f;
        const float light = std::min(
            {1.0f, static_cast<float>(i) / 25.0f, static_cast<float>(frames - 1 - i) / 15.0f});
        for (int y = 0; y < out.Height(); ++y) {
            const float sy = std::min(y0 + (static_cast<float>(y) + 0.5f) * h / 600 - 0.5f, 598.0f);
            const int iy = static_cast<int>(sy);
            const float fy = sy - static_cast<float>(iy);
            const uint8_t* a = title.Row(iy);
            const uint8_t* b = title.Row(iy + 1);
            uint8_t* row = out.Row(y);
            for (int x = 0; x < out.Width(); ++x) {
                const float sx =
                    std::min(x0 + (static_cast<float>(x) + 0.5f) * w / 800 - 0.5f, 798.0f);
                const int ix = static_cast<int>(sx);
                const float fx = sx - static_cast<float>(ix);
                for (int c = 0; c < 3; ++c) {
                    const size_t p = static_cast<size_t>(3 * ix + c);
                    const float top = a[p] + (a[p + 3] - a[p]) * fx;
                    const float bottom = b[p] + (b[p + 3] - b[p]) * fx;
                    row[3 * x + c] = Byte((top + (bottom - top) * fy) * light);
                }
            }
        }
    };
    // The title music from its start, at the movie's rate in stereo, fading out with the picture.
    const size_t n = static_cast<size_t>(44100) * static_cast<size_t>(frames) / 25;
    r.sound.resize(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const float at = static_cast<float>(i) * kMusicRate / 44100.0f;
        const size_t k = static_cast<size_t>(at);
        const float f = at - static_cast<float>(k);
        const auto sample = [&music](size_t j) {
            return j < music.samples.size() ? static_cast<float>(music.samples[j]) : 0.0f;
        };
        const float fade = std::min(1.0f, static_cast<float>(n - i) / (0.6f * 44100));
        const float v = (sample(k) + (sample(k + 1) - sample(k)) * f) * fade;
        r.sound[2 * i] = r.sound[2 * i + 1] = static_cast<int16_t>(std::lround(v));
    }
    return r;
}

}  // namespace demo
