// A music entry streamed from an archive: the header anywhere in the file, data and loop
// fields pointing anywhere, read in one-second pieces across many repeats.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/sound/wady_stream.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t offset = data[0] % 64;
    if (offset >= size) return 0;
    const ByteSpan file(data, size);
    auto stream = WadyMusicStream::Open(file.subspan(offset), offset, size);
    if (!stream) return 0;
    const SourceReader read = [&](uint64_t at, std::span<uint8_t> out) -> size_t {
        if (at >= size) return 0;
        const size_t n = std::min<size_t>(out.size(), size - static_cast<size_t>(at));
        std::copy_n(data + at, n, out.begin());
        return n;
    };
    std::vector<int16_t> segment(stream->SegmentBytes() / 2);
    for (int i = 0; i < 6; ++i) stream->Decode(read, segment);
    return 0;
}
