#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/graphics/surface.h"
#include "core/graphics/surface_regions.h"

namespace tavrin {

// Where a presented game screen differs from the engine's: how many pixels and the box that
// holds them (right and bottom exclusive).
struct ScreenMismatch {
    long long pixels = 0;
    ScreenRect box;
};

// Compares the game screen a window presented with the engine's screen, pixel for pixel, leaving
// out the areas the window's own interface covers (a dialog, a menu over the game). Nothing when
// they agree. Screens of different sizes differ wherever either lacks pixels.
std::optional<ScreenMismatch> CompareShownScreen(const Surface& engine, const Surface& presented,
                                                 std::span<const ScreenRect> covered = {});

// The window check, a debug mode: after every present the presenter hands it what the window
// now shows of the game screen and the engine's screen of that moment. The first present that
// differs is remembered and said on stderr, by its number and the clock's time, so a changed
// area the window failed to show cannot pass unseen. Later differences are counted only.
class WindowCheck {
  public:
    struct Failure {
        uint64_t present = 0;  // 1 for the first present
        uint32_t tick = 0;     // the platform clock at that present
        ScreenMismatch mismatch;
    };

    void AfterPresent(const Surface& engine, const Surface& presented,
                      std::span<const ScreenRect> covered, uint32_t tick);
    // A present whose pixels could not be read back (a scaled window, a lost renderer).
    void Unchecked() {
        ++presents_;
        ++unchecked_;
    }

    uint64_t Presents() const { return presents_; }
    uint64_t Checked() const { return presents_ - unchecked_; }
    uint64_t Failures() const { return failures_; }
    const std::optional<Failure>& First() const { return first_; }
    // One line for people: "present 12 at 3405 ms: 410 pixels differ in (100,480)-(700,560)".
    static std::string Describe(const Failure& failure);

  private:
    uint64_t presents_ = 0;
    uint64_t unchecked_ = 0;
    uint64_t failures_ = 0;
    std::optional<Failure> first_;
};

}  // namespace tavrin
