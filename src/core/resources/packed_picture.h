#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/common/bytes.h"
#include "core/common/result.h"
#include "core/graphics/surface.h"

namespace tavrin {

// The engine's own lossless picture format: a 16-byte header, then a dictionary-coded stream,
// optionally followed by a run-length stage and a colour-delta filter.
inline constexpr size_t kPackedHeaderSize = 16;
inline constexpr uint8_t kPackedRunLength = 0x40;
inline constexpr uint8_t kPackedColourDelta = 0x80;
// Pictures whose pixel data would pass this are refused: no game screen needs more, and a
// damaged header must not make the engine allocate gigabytes.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr uint64_t kMaxPackedImageBytes = uint64_t{4} << 20;
#else
inline constexpr uint64_t kMaxPackedImageBytes = uint64_t{64} << 20;
#endif

struct PackedHeader {
    uint8_t flags = 0;
    uint8_t bytesPerPixel = 3;
    uint32_t packedLength = 0;
    uint32_t intermediateLength = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// Nothing when fewer than 16 bytes are given.
std::optional<PackedHeader> ParsePackedHeader(ByteSpan entry);

struct PackedPicture {
    Surface picture;
    // The stream ran out or was inconsistent: the picture holds what was decoded, the rest is
    // black.
    bool damaged = false;
};

// Decodes a whole entry (header included). Refused only when the header is missing or claims
// more than kMaxPackedImageBytes; any damage past the header gives the picture as far as it
// decoded. Never reads or writes outside its buffers.
Result<PackedPicture> DecodePackedPicture(ByteSpan entry);

// The three stages on their own, each bounded by its input and by its output's nominal length.
// Each returns the number of output bytes it wrote; less than out.size() means the input ran out
// or a match reached back before the start.
size_t DecodeDictionaryStage(ByteSpan in, std::span<uint8_t> out);
size_t DecodeRunLengthStage(ByteSpan in, std::span<uint8_t> out);
void UndoColourDelta(std::span<uint8_t> data);

struct PackOptions {
    // Which stages the encoder may try; it keeps whichever combination gives the smallest entry.
    bool allowRunLength = true;
    bool allowColourDelta = true;
    // Hash-chain positions looked at per byte: more finds longer matches, slower. 512 brings the
    // drawn backgrounds of the demo from 1.32 to 1.24 times their PNG size for about three
    // times the packing time; photographs stay near 1.9 times whatever the depth, since the
    // format has no entropy stage (they belong in the JPEG archive).
    int chainDepth = 512;
};

// Encodes a picture so that DecodePackedPicture gives exactly it back; refused when a side passes
// 65535 pixels or the picture passes kMaxPackedImageBytes.
Result<Bytes> EncodePackedPicture(const Surface& picture, const PackOptions& options = {});

// The encoder's stages on raw bytes, exposed for tests.
Bytes EncodeDictionaryStage(ByteSpan data, int chainDepth = 512);
Bytes EncodeRunLengthStage(ByteSpan data);
void ApplyColourDelta(std::span<uint8_t> data);

}  // namespace tavrin
