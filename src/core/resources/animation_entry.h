#pragma once

// Animation entries of the animation archives: a header, five frame tables and the frames'
// JPEG files, with an optional WADY sound track. Every offset counts from the entry's first byte.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/result.h"

namespace tavrin {

enum class AnimationFrameKind : int16_t {
    Full = 0,     // drawn at the animation's position
    Partial = 1,  // drawn at the position plus its own offsets; skipped while catching up
    CatchUp = 2,  // never drawn itself; redraws the full frames just dropped
};

struct AnimationFrame {
    int16_t kind = 0;  // AnimationFrameKind; other values draw nothing
    int16_t x = 0;
    int16_t y = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    // False when the data lie outside the entry (or are empty): the frame draws nothing.
    bool present = false;
};

struct AnimationEntry {
    uint32_t period = 0;  // milliseconds per frame
    uint32_t width = 0;   // the frame size the doubled form enlarges
    uint32_t height = 0;
    uint32_t soundLength = 0;  // 0 when there is no track or it lies outside the entry
    uint32_t soundOffset = 0;
    std::vector<AnimationFrame> frames;
};

inline constexpr size_t kAnimationHeaderSize = 24;
// Bytes of the five tables per frame: kind, x, y (16 bits each), offset and length (32 bits).
inline constexpr size_t kAnimationTableBytesPerFrame = 14;

// The bytes from the entry's start through its frame tables, given the first 24 bytes; nothing
// when the header is short or its frame count cannot fit in entrySize.
std::optional<uint64_t> AnimationTableBytes(ByteSpan header, uint64_t entrySize);

// Reads the header and the frame tables from the entry's first bytes. A frame count whose
// tables do not fit in entrySize refuses the entry; a frame whose data lie outside it is kept
// but marked absent, and a sound track outside it counts as none.
Result<AnimationEntry> ParseAnimationEntry(ByteSpan head, uint64_t entrySize);

// Writing entries, shared by tvntool and the tests: the frames' JPEG files in order, then the
// sound track. A frame may share an earlier frame's data (an animation that holds a picture
// for many frames): its data are stored once. Fails when the entry would pass 4 GiB.
struct AnimationSource {
    uint32_t period = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    struct Frame {
        int16_t kind = 0;
        int16_t x = 0;
        int16_t y = 0;
        Bytes jpeg;
        // The earlier frame whose data this one shows (its own jpeg then stays empty); -1 for
        // data of its own.
        int32_t sameDataAs = -1;
    };
    std::vector<Frame> frames;
    Bytes sound;  // a WADY entry, or empty
};
Result<Bytes> BuildAnimationEntry(const AnimationSource& source);
// The inverse: the frames' data and the sound track cut out of an entry held in memory. Frames
// that point at the same data share it instead of copying it, and frames whose data overlap
// otherwise are refused once their copies would pass twice the entry's size: splitting never
// takes much more memory than the entry itself, whatever its tables say.
Result<AnimationSource> SplitAnimationEntry(ByteSpan entry);

}  // namespace tavrin
