#pragma once

// RIFF WAVE files of 16-bit PCM, the interchange format of tvntool's sound verbs.

#include <cstdint>
#include <span>

#include "core/common/bytes.h"
#include "core/common/result.h"
#include "core/sound/wady.h"

namespace tavrin {

// Reads a 16-bit PCM WAVE file, mono or stereo. A data chunk that claims more than the file
// holds is cut to what is there (recorders that crash leave such files).
Result<DecodedSound> ParseWav(ByteSpan file);

// Writes a canonical 44-byte-header WAVE file.
Bytes EncodeWav(const PcmFormat& format, std::span<const int16_t> samples);

}  // namespace tavrin
