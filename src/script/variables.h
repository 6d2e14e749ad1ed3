#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin {

inline constexpr int kStringSlotCount = 20;
inline constexpr int kStringSlotSize = 32;
inline constexpr int kStringAreaSize = kStringSlotCount * kStringSlotSize;  // 640 bytes
inline constexpr int kReadMarkBytes = 10240;

// Every script-visible variable. Plain data: the evaluator, the save format and the state dump
// work on it without the engine context.
struct Variables {
    std::array<int32_t, 1000> V{};
    std::array<int32_t, 1000> P{};
    std::array<int32_t, 1000> S{};
    std::array<int32_t, 10> G{};
    std::bitset<1024> F;
    std::bitset<1024> E;
    std::bitset<10000> T;
    std::bitset<2000> cg;
    std::bitset<2000> recollection;
    std::array<uint8_t, kReadMarkBytes> readMarks{};
    // The twenty string slots $0..$19 as one area: a text longer than 31 bytes runs on into the
    // next slot, and nothing may run past slot 19's end.
    std::array<char, kStringAreaSize> strings{};

    // The NUL-terminated text that starts at slot n (bounded by the area's end).
    std::string_view StringSlot(int n) const;
    // Stores text from the first byte of slot n, cut so that it and its NUL end inside the area.
    // A slot outside 0..19 is ignored.
    void SetStringSlot(int n, std::string_view text);
};

}  // namespace tavrin
