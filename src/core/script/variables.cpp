/*
 * Reads and writes the string area and the read-mark bytes of Variables. Numbers from scripts are
 * checked first: a slot outside 0..19 or a mark outside the byte array reads as empty or false and
 * is never written.
 */
#include "core/script/variables.h"

#include <algorithm>
#include <cstring>

namespace tavrin {

std::string_view Variables::StringSlot(int n) const {
    if (n < 0 || n >= kStringSlotCount) return {};
    const char* begin = strings.data() + n * kStringSlotSize;
    const size_t left = static_cast<size_t>(kStringAreaSize - n * kStringSlotSize);
    // The search runs to the area's end, not the slot's. If slot 3 is given 40 bytes, slot 3 reads
    // them all back, and slot 4 reads the last 8.
    const void* nul = std::memchr(begin, 0, left);
    return {begin, nul ? static_cast<size_t>(static_cast<const char*>(nul) - begin) : left};
}

void Variables::SetStringSlot(int n, std::string_view text) {
    if (n < 0 || n >= kStringSlotCount) return;
    char* begin = strings.data() + n * kStringSlotSize;
    const size_t room = static_cast<size_t>(kStringAreaSize - n * kStringSlotSize) - 1;
    const size_t kept = std::min(text.size(), room);
    std::memcpy(begin, text.data(), kept);
    begin[kept] = '\0';
}

bool Variables::ReadMark(int n) const {
    if (n < 0 || n >= kReadMarkBytes * 8) return false;
    return (readMarks[static_cast<size_t>(n) >> 3] >> (n & 7) & 1) != 0;
}

void Variables::SetReadMark(int n) {
    if (n < 0 || n >= kReadMarkBytes * 8) return;
    readMarks[static_cast<size_t>(n) >> 3] |= static_cast<uint8_t>(1u << (n & 7));
}

}  // namespace tavrin
