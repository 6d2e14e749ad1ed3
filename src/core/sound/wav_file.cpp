/*
 * Reads and writes RIFF WAVE files of 16-bit PCM. ParseWav walks the chunks after the 12-byte RIFF
 * header, keeping the last fmt and data chunks seen, then checks the format and copies whole
 * frames of little-endian samples. EncodeWav writes the fixed header fields and the data chunk in
 * one pass.
 */
#include "core/sound/wav_file.h"

#include <cstring>
#include <optional>

namespace tavrin {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

bool Tag(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

}  // namespace

Result<DecodedSound> ParseWav(ByteSpan file) {
    if (file.size() < 12 || !Tag(file.data(), "RIFF") || !Tag(file.data() + 8, "WAVE")) {
        return Error{"not a RIFF WAVE file"};
    }
    std::optional<PcmFormat> format;
    std::optional<ByteSpan> data;
    size_t p = 12;
    // Each chunk needs 8 bytes for its tag and size; fewer left ends the walk.
    while (file.size() - p >= 8) {
        const uint8_t* chunk = file.data() + p;
        const uint32_t size = LoadLe32(chunk + 4);
        const size_t body = p + 8;
        const size_t available = file.size() - body;
        // A chunk body is clamped to what the file holds: a data chunk claiming 1000 bytes with
        // 600 left yields 600.
        const size_t length = size < available ? size : available;
        if (Tag(chunk, "fmt ")) {
            // 16 bytes cover the fields read below: tag at 0, channels at 2, rate at 4, bits per
            // sample at 14.
            if (length < 16) return Error{"the fmt chunk is too short"};
            const uint8_t* f = file.data() + body;
            const uint16_t tag = LoadLe16(f);
            const uint16_t bits = LoadLe16(f + 14);
            if ((tag != kFormatPcm && tag != kFormatExtensible) || bits != 16) {
                return Error{"only 16-bit PCM can be stored"};
            }
            format = PcmFormat{LoadLe16(f + 2), LoadLe32(f + 4)};
        } else if (Tag(chunk, "data")) {
            data = file.subspan(body, length);
        }
        // A truncated chunk reaches the end of the file, so no chunk can follow it.
        if (length < size) break;
        // Chunks are padded to an even length.
        const uint64_t next = uint64_t{body} + size + (size & 1u);
        if (next >= file.size()) break;
        p = static_cast<size_t>(next);
    }
    if (!format) return Error{"no fmt chunk"};
    if (!data) return Error{"no data chunk"};
    if (!IsPlayableFormat(*format)) return Error{"only mono or stereo at 1 to 192 kHz"};
    // Trailing bytes short of a whole frame are dropped: 10 bytes of stereo, at 4 bytes per frame,
    // give 2 frames or 4 samples.
    const size_t frames = data->size() / format->BlockAlign();
    DecodedSound sound{*format, std::vector<int16_t>(frames * format->channels)};
    for (size_t i = 0; i < sound.samples.size(); ++i) {
        sound.samples[i] = static_cast<int16_t>(LoadLe16(data->data() + 2 * i));
    }
    return sound;
}

Bytes EncodeWav(const PcmFormat& format, std::span<const int16_t> samples) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    Bytes out;
    out.reserve(44 + dataBytes);
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size counts everything after this field: 4 for WAVE, 24 for the fmt chunk, 8 for
    // the data chunk header, then the samples.
    AppendLe32(out, 36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    AppendLe32(out, 16);
    AppendLe16(out, kFormatPcm);
    AppendLe16(out, format.channels);
    AppendLe32(out, format.sampleRate);
    // Byte rate is the rate times the bytes per frame: 22050 Hz stereo gives 88200.
    AppendLe32(out, format.sampleRate * format.BlockAlign());
    AppendLe16(out, static_cast<uint16_t>(format.BlockAlign()));
    AppendLe16(out, 16);
    tag("data");
    AppendLe32(out, dataBytes);
    for (int16_t s : samples) AppendLe16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace tavrin
