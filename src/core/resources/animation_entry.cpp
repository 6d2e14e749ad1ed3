/*
 * Reads and writes animation entries: a 24-byte header, five per-frame tables, the frames' data,
 * then an optional sound track. ParseAnimationEntry first checks the frame count against the entry
 * size through AnimationTableBytes, then reads the tables; a frame whose data fall outside the
 * entry is marked absent rather than failing the entry. BuildAnimationEntry lays out a source and
 * stores shared data once. SplitAnimationEntry turns a parsed entry back into a source and
 * recovers that sharing from identical offset and length pairs.
 */
#include "core/resources/animation_entry.h"

#include <limits>
#include <map>
#include <utility>

namespace tavrin {
namespace {

// True when [offset, offset + length) lies within size. The test subtracts instead of adding, so
// nothing can overflow: offset 10, length 5, size 14 gives 5 <= 4, false.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

// Reads the 16 bits as a two's-complement value, so 0xFFFF becomes -1.
int16_t LoadLe16Signed(const uint8_t* p) {
    return static_cast<int16_t>(LoadLe16(p));
}

}  // namespace

std::optional<uint64_t> AnimationTableBytes(ByteSpan header, uint64_t entrySize) {
    if (header.size() < kAnimationHeaderSize || entrySize < kAnimationHeaderSize) return {};
    const uint64_t count = LoadLe32(header.data());
    // count comes from 32 bits, so count * 14 stays far below 2^64. For 3 frames the tables end at
    // 24 + 42 = 66.
    const uint64_t bytes = kAnimationHeaderSize + count * kAnimationTableBytesPerFrame;
    if (bytes > entrySize) return {};
    return bytes;
}

Result<AnimationEntry> ParseAnimationEntry(ByteSpan head, uint64_t entrySize) {
    const auto tableBytes = AnimationTableBytes(head, entrySize);
    if (!tableBytes) return Error{"animation entry: frame tables do not fit in the entry"};
    // Every table read below ends before *tableBytes, so this one check covers them all.
    if (head.size() < *tableBytes) return Error{"animation entry: frame tables cut short"};
    const uint8_t* p = head.data();
    const size_t n = LoadLe32(p);
    AnimationEntry a;
    a.period = LoadLe32(p + 4);
    a.width = LoadLe32(p + 8);
    a.height = LoadLe32(p + 12);
    const uint32_t soundLength = LoadLe32(p + 16);
    const uint32_t soundOffset = LoadLe32(p + 20);
    // A track that is empty or out of range leaves soundLength at 0, which means no track.
    if (soundLength != 0 && Inside(soundOffset, soundLength, entrySize)) {
        a.soundLength = soundLength;
        a.soundOffset = soundOffset;
    }
    // The tables follow each other, each n entries long. With n = 3, kinds start at 24, x at 30, y
    // at 36, offsets at 42 (4 bytes each) and lengths at 54, ending at 66.
    const uint8_t* kinds = p + kAnimationHeaderSize;
    const uint8_t* xs = kinds + 2 * n;
    const uint8_t* ys = kinds + 4 * n;
    const uint8_t* offsets = kinds + 6 * n;
    const uint8_t* lengths = kinds + 10 * n;
    a.frames.resize(n);
    for (size_t i = 0; i < n; ++i) {
        AnimationFrame& f = a.frames[i];
        f.kind = LoadLe16Signed(kinds + 2 * i);
        f.x = LoadLe16Signed(xs + 2 * i);
        f.y = LoadLe16Signed(ys + 2 * i);
        f.offset = LoadLe32(offsets + 4 * i);
        f.length = LoadLe32(lengths + 4 * i);
        f.present = f.length > 0 && Inside(f.offset, f.length, entrySize);
    }
    return a;
}

namespace {

// The frame whose data a frame of the source stores: itself, or the frame it shares with.
size_t DataOwner(const AnimationSource& s, size_t i) {
    // Each step goes to an earlier frame, so the walk ends.
    while (s.frames[i].sameDataAs >= 0 && static_cast<size_t>(s.frames[i].sameDataAs) < i)
        i = static_cast<size_t>(s.frames[i].sameDataAs);
    return i;
}

}  // namespace

// Sizes the whole entry first, so the uint32_t casts below cannot truncate once total passes the
// check. It then writes the header, the tables, the owned data in frame order, and finally the
// sound.
Result<Bytes> BuildAnimationEntry(const AnimationSource& s) {
    const uint64_t n = s.frames.size();
    std::vector<size_t> owner(n);
    uint64_t frameBytes = 0;
    for (size_t i = 0; i < n; ++i) {
        owner[i] = DataOwner(s, i);
        // Only frames that own their data add to the data size; a sharing frame adds nothing.
        if (owner[i] == i) frameBytes += s.frames[i].jpeg.size();
    }
    const uint64_t total =
        kAnimationHeaderSize + n * kAnimationTableBytesPerFrame + frameBytes + s.sound.size();
    if (total > std::numeric_limits<uint32_t>::max()) return Error{"animation entry too large"};
    Bytes out;
    out.reserve(total);
    const auto tables = static_cast<uint32_t>(kAnimationHeaderSize + n * 14);
    const auto soundOffset = static_cast<uint32_t>(tables + frameBytes);
    AppendLe32(out, static_cast<uint32_t>(n));
    AppendLe32(out, s.period);
    AppendLe32(out, s.width);
    AppendLe32(out, s.height);
    AppendLe32(out, static_cast<uint32_t>(s.sound.size()));
    AppendLe32(out, s.sound.empty() ? 0 : soundOffset);
    for (const auto& f : s.frames) AppendLe16(out, static_cast<uint16_t>(f.kind));
    for (const auto& f : s.frames) AppendLe16(out, static_cast<uint16_t>(f.x));
    for (const auto& f : s.frames) AppendLe16(out, static_cast<uint16_t>(f.y));
    std::vector<uint32_t> offset(n);
    uint32_t frameData = tables;
    for (size_t i = 0; i < n; ++i) {
        // An owner always comes before i, so its offset is already set when a sharing frame needs
        // it.
        offset[i] = owner[i] == i ? frameData : offset[owner[i]];
        if (owner[i] == i) frameData += static_cast<uint32_t>(s.frames[i].jpeg.size());
        AppendLe32(out, offset[i]);
    }
    for (size_t i = 0; i < n; ++i)
        AppendLe32(out, static_cast<uint32_t>(s.frames[owner[i]].jpeg.size()));
    for (size_t i = 0; i < n; ++i) {
        if (owner[i] == i) out.insert(out.end(), s.frames[i].jpeg.begin(), s.frames[i].jpeg.end());
    }
    out.insert(out.end(), s.sound.begin(), s.sound.end());
    return out;
}

// Parses with the whole entry as head, so every present frame's range and any sound track already
// lie within entry and can be copied directly.
Result<AnimationSource> SplitAnimationEntry(ByteSpan entry) {
    auto parsed = ParseAnimationEntry(entry, entry.size());
    if (!parsed) return Error{parsed.error()};
    AnimationSource s;
    s.period = parsed->period;
    s.width = parsed->width;
    s.height = parsed->height;
    // The first frame that showed each piece of data, by offset and length.
    std::map<std::pair<uint32_t, uint32_t>, int32_t> firstShowing;
    const uint64_t allowed = 2 * uint64_t{entry.size()};
    uint64_t copied = 0;
    s.frames.reserve(parsed->frames.size());
    for (const AnimationFrame& f : parsed->frames) {
        AnimationSource::Frame out{f.kind, f.x, f.y, {}, -1};
        if (f.present) {
            const auto index = static_cast<int32_t>(s.frames.size());
            // A frame whose offset and length pair was seen before points at the first such frame
            // instead of copying. Ranges that only overlap are copied separately.
            const auto [at, added] = firstShowing.try_emplace({f.offset, f.length}, index);
            if (!added) {
                out.sameDataAs = at->second;
            } else {
                copied += f.length;
                // Counts only copied bytes, so sharing frames cost nothing. A 1000-byte entry may
                // copy at most 2000 bytes.
                if (copied > allowed) return Error{"animation entry: the frames' data overlap"};
                out.jpeg.assign(entry.begin() + f.offset, entry.begin() + f.offset + f.length);
            }
        }
        s.frames.push_back(std::move(out));
    }
    if (parsed->soundLength != 0) {
        const auto from = entry.begin() + parsed->soundOffset;
        s.sound.assign(from, from + parsed->soundLength);
    }
    return s;
}

}  // namespace tavrin
