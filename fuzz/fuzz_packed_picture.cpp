// Packed picture entries: header, dictionary stage, run-length stage and colour delta.
#include <cstddef>
#include <cstdint>

#include "core/resources/packed_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tavrin::ByteSpan bytes(data, size);
    auto decoded = tavrin::DecodePackedPicture(bytes);
    if (decoded) {
        const auto header = tavrin::ParsePackedHeader(bytes);
        if (decoded->picture.Width() != (header->height ? header->width : 0) &&
            decoded->picture.Width() != 0)
            __builtin_trap();
    }
    // The stages on their own, over outputs of a size the input chooses.
    if (size > 2) {
        tavrin::Bytes out(static_cast<size_t>(data[0]) * 64 + data[1]);
        tavrin::DecodeDictionaryStage(bytes.subspan(2), out);
        tavrin::DecodeRunLengthStage(bytes.subspan(2), out);
    }
    return 0;
}
