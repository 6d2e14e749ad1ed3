#pragma once

#include <cstdint>

namespace tavrin {

// The engine's one pseudo-random generator: 32-bit linear congruential. Seeded in one place at
// start-up, so a headless run with a fixed clock replays the same draws.
class Rng {
  public:
    static constexpr uint32_t kMultiplier = 22695477u;

    void Seed(uint32_t seed) {
        state_ = seed;
        Next();
    }
    int32_t Next() {
        state_ = state_ * kMultiplier + 1u;
        return static_cast<int32_t>((state_ >> 16) & 0x7FFFu);
    }
    uint32_t State() const { return state_; }
    void SetState(uint32_t s) { state_ = s; }

  private:
    uint32_t state_ = 0;
};

}  // namespace tavrin
