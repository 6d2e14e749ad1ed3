// Animation entries as they come from archives: the table size from the header, the tables,
// then every frame's data cut out and decoded as the player does.
#include <cstddef>
#include <cstdint>

#include "graphics/animation.h"
#include "core/resources/animation_entry.h"
#include "core/resources/jpeg_io.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteSpan entry(data, size);
    (void)AnimationTableBytes(entry, size);
    auto parsed = ParseAnimationEntry(entry, size);
    if (!parsed) return 0;
    static JpegDecoder decoder;
    Surface frame;
    std::vector<size_t> catchUp;
    for (size_t i = 0; i < parsed->frames.size(); ++i) {
        const AnimationFrame& f = parsed->frames[i];
        if (f.present) (void)decoder.Decode(entry.subspan(f.offset, f.length), frame);
        CatchUpFrames(parsed->frames, i, static_cast<uint32_t>(i) + 1, catchUp);
    }
    (void)PaceAnimation(static_cast<int64_t>(size) - 1000, parsed->period);
    (void)DoubledFrameDue(parsed->frames.size(), parsed->period);
    (void)SplitAnimationEntry(entry);
    return 0;
}
