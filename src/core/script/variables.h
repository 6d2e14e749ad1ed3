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
// "mark " numbers reach this far; the rest of the area is carried by the save formats.
inline constexpr int kHighestMarkNumber = 80000;

// Bit arrays are addressed by numbers that come from scripts: an index outside the array is
// ignored when setting or clearing and tests false.
template <size_t N>
bool TestBit(const std::bitset<N>& bits, int index) {
    return index >= 0 && static_cast<size_t>(index) < N && bits[static_cast<size_t>(index)];
}
template <size_t N>
void SetBit(std::bitset<N>& bits, int index, bool on = true) {
    if (index >= 0 && static_cast<size_t>(index) < N) bits[static_cast<size_t>(index)] = on;
}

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

    // Bit n of ReadMarks (bit 0 of byte 0 first); numbers outside the area test false and are
    // not set.
    bool ReadMark(int n) const;
    void SetReadMark(int n);
};

}  // namespace tavrin
