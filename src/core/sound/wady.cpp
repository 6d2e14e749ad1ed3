/*
 * Decodes WADY sound entries with either codec, and tells from an entry's layout which codec made
 * it. ParseWadyHeader reads the 48-byte header and WadyPlaybackFormat checks it against what a
 * sound buffer plays. The entry decoders then size a PCM buffer from the header, capped by what
 * the codes can produce, and run DecodeStep or DecodeRamp over the rest of the entry. The step
 * codec spends one byte per sample, either a scaled delta from a table or an absolute value. The
 * ramp codec mixes one-byte codes with two-byte codes that draw a straight line over several
 * samples, and RampSampleCount walks those same codes to count samples. The tables are also handed
 * to the encoder, whose output must match this decoding exactly.
 */
#include "core/sound/wady.h"

#include <algorithm>
#include <cstring>

namespace tavrin {
namespace {

// Magnitudes of the step codec's deltas for codes 0 to 63; BuildStepTable mirrors them into
// negative deltas.
constexpr std::array<int16_t, 64> kStepMagnitudes = {
    0,   2,   4,   6,   8,   10,  12,  15,  18,  21,  24,  28,  32,  36,  40,  44,
    49,  54,  59,  64,  70,  76,  82,  88,  95,  102, 109, 116, 124, 132, 140, 148,
    160, 170, 180, 190, 200, 210, 220, 230, 240, 255, 270, 285, 300, 320, 340, 360,
    380, 400, 425, 450, 475, 500, 525, 550, 580, 610, 650, 700, 750, 800, 900, 1000};

// Magnitudes of the ramp codec's one-byte deltas; BuildRampTable adds their negatives.
constexpr std::array<int16_t, 32> kRampMagnitudes = {
    0,   4,   8,   12,  19,  24,  30,   38,   47,   59,   74,   92,   115,  144,  180,  225,
    281, 352, 440, 550, 687, 859, 1073, 1342, 1678, 2097, 2621, 3277, 4096, 5120, 6400, 8000};

// Codes 0 to 63 add the magnitudes, 64 adds zero, and 65 to 127 subtract magnitudes 1 to 63,
// giving one entry for each step code below 0x80.
constexpr std::array<int16_t, kStepTableSize> BuildStepTable() {
    std::array<int16_t, kStepTableSize> a{};
    for (size_t i = 0; i < 64; ++i) a[i] = kStepMagnitudes[i];
    a[64] = 0;
    for (size_t i = 1; i < 64; ++i) a[64 + i] = static_cast<int16_t>(-kStepMagnitudes[i]);
    return a;
}

// Entries 0 to 31 are positive and 32 to 63 are their negatives; entry 32 is a second zero.
constexpr std::array<int16_t, kRampTableSize> BuildRampTable() {
    std::array<int16_t, kRampTableSize> b{};
    for (size_t i = 0; i < 32; ++i) {
        b[i] = kRampMagnitudes[i];
        b[32 + i] = static_cast<int16_t>(-kRampMagnitudes[i]);
    }
    return b;
}

constexpr std::array<int16_t, kStepTableSize> kStepTable = BuildStepTable();
constexpr std::array<int16_t, kRampTableSize> kRampTable = BuildRampTable();
// The ramp lengths, chosen by three bits of a two-byte ramp code.
constexpr std::array<uint16_t, kRampLengthCount> kRampLengths = {3, 4, 5, 6, 8, 16, 32, 256};

// The codecs' running values are 16-bit and wrap; nothing clamps them.
inline int16_t Wrap16(uint32_t v) {
    // Keeps the low 16 bits as a signed value: 40000 becomes -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

inline int16_t AddWrapping(int16_t v, int32_t delta) {
    // Example: 32767 plus 2 gives -32767, matching the codec's wrapping running values.
    return Wrap16(static_cast<uint32_t>(v) + static_cast<uint32_t>(delta));
}

inline int16_t StepCode(uint8_t b, int16_t v, const std::array<int32_t, 128>& scaled) {
    // Codes from 0x80 up set the value outright to their low seven bits times 512: 0x81 gives 512,
    // and 0xFF gives 0xFE00, which wraps to -512. Lower codes add their scaled table entry.
    if (b >= 0x80) return Wrap16(uint32_t{b & 0x7Fu} << 9);
    return AddWrapping(v, scaled[b]);
}

inline int16_t LoadI16(const uint8_t* p) {
    return static_cast<int16_t>(LoadLe16(p));
}

constexpr uint8_t kWadyMagic[4] = {'W', 'A', 'D', 'Y'};
constexpr int32_t kRampSilenceCodes = 300;

}  // namespace

const std::array<int16_t, kStepTableSize>& StepTable() {
    return kStepTable;
}
const std::array<int16_t, kRampTableSize>& RampTable() {
    return kRampTable;
}
const std::array<uint16_t, kRampLengthCount>& RampLengths() {
    return kRampLengths;
}

bool IsWady(ByteSpan entry) {
    return entry.size() >= 4 && std::memcmp(entry.data(), kWadyMagic, 4) == 0;
}

std::optional<WadyHeader> ParseWadyHeader(ByteSpan entry) {
    if (!IsWady(entry) || entry.size() < kWadyHeaderSize) return std::nullopt;
    const uint8_t* p = entry.data();
    WadyHeader h;
    // Byte 4 is not read; the scale is the single byte at offset 5.
    h.scale = p[5];
    h.channels = LoadLe16(p + 6);
    h.sampleRate = LoadLe32(p + 8);
    h.dataLength = LoadLe32(p + 12);
    h.frameCount = LoadLe32(p + 16);
    h.pcmLength = LoadLe32(p + 20);
    h.loopStart = LoadLe32(p + 24);
    h.loopValues = {LoadI16(p + 28), LoadI16(p + 30)};
    h.formatTag = LoadLe16(p + 32);
    h.formatChannels = LoadLe16(p + 34);
    h.formatRate = LoadLe32(p + 36);
    // Bytes 40 to 45 of the format block are not read.
    h.formatBits = LoadLe16(p + 46);
    return h;
}

Result<PcmFormat> WadyPlaybackFormat(const WadyHeader& h, WadyCodec codec) {
    // The PCM length is refused before the format is even looked at.
    if (h.pcmLength > kMaxWadyPcmBytes) return Error{"PCM length above 256 MiB"};
    if (h.formatTag != 1 || h.formatBits != 16) return Error{"not 16-bit PCM"};
    // The rate always comes from the format block; only the channel count depends on the codec.
    const uint16_t channels = codec == WadyCodec::Step ? h.channels : h.formatChannels;
    const PcmFormat format{channels, h.formatRate};
    // Tested before IsPlayableFormat, so a bad channel count gets its own message.
    if (channels != 1 && channels != 2) return Error{"channel count is not 1 or 2"};
    if (!IsPlayableFormat(format)) return Error{"sample rate out of range"};
    return format;
}

size_t DecodeStep(ByteSpan codes, std::span<int16_t> out, uint8_t scale, int channels,
                  size_t frames, std::array<int16_t, 2>& running) {
    if (channels != 1 && channels != 2) return 0;
    const size_t ch = static_cast<size_t>(channels);
    // frames × channels saturates instead of overflowing, then is capped by the codes and the
    // output, so n never exceeds either span.
    const size_t wanted = frames > SIZE_MAX / ch ? SIZE_MAX : frames * ch;
    const size_t n = std::min({wanted, codes.size(), out.size()});
    std::array<int32_t, 128> scaled;
    // Scaled once per call: 128 products of a table entry (at most 1000 in magnitude) and a byte
    // scale, which stay well inside 32 bits.
    for (size_t i = 0; i < scaled.size(); ++i) scaled[i] = int32_t{kStepTable[i]} * scale;
    const uint8_t* c = codes.data();
    int16_t* o = out.data();
    if (ch == 1) {
        int16_t v = running[0];
        for (size_t i = 0; i < n; ++i) o[i] = v = StepCode(c[i], v, scaled);
        running[0] = v;
        return n;
    }
    int16_t l = running[0];
    int16_t r = running[1];
    size_t i = 0;
    // Codes alternate left and right, and each channel keeps its own running value.
    for (; i + 1 < n; i += 2) {
        o[i] = l = StepCode(c[i], l, scaled);
        o[i + 1] = r = StepCode(c[i + 1], r, scaled);
    }
    if (i < n) o[i] = l = StepCode(c[i], l, scaled);  // a piece may end between channels
    running = {l, r};
    return n;
}

size_t DecodeRamp(ByteSpan block, std::span<int16_t> out, size_t stride) {
    constexpr size_t kCodesOffset = 10;
    // A block shorter than its 10-byte head, an empty output or a zero stride writes nothing.
    if (block.size() < kCodesOffset || out.empty() || stride == 0) return 0;
    const uint8_t* data = block.data();
    const size_t end = block.size();
    // The count is read as signed; a negative count runs no codes, so only the first sample is
    // written.
    const int32_t count = static_cast<int32_t>(LoadLe32(data + 4));
    int16_t v = LoadI16(data + 8);
    size_t o = 0;  // output position in samples of out
    size_t written = 0;
    // Writes one sample and moves o on by the stride, or to the end when the next slot would fall
    // outside: with 5 slots and stride 2 it writes 0, 2 and 4, then stops.
    auto emit = [&](int16_t s) {
        out[o] = s;
        ++written;
        if (out.size() - o <= stride) {
            o = out.size();
        } else {
            o += stride;
        }
    };
    emit(v);
    // The last 300 codes start again from 0. With fewer than 300 codes, resetAt is negative and
    // never reached.
    const int64_t resetAt = int64_t{count} - kRampSilenceCodes;
    size_t p = kCodesOffset;
    for (int64_t i = 0; i < count && o < out.size() && p < end; ++i) {
        if (i == resetAt) v = 0;
        const uint8_t c = data[p];
        // An odd byte is a one-byte code, and its upper seven bits are k.
        if (c & 1u) {
            p += 1;
            const uint32_t k = (c >> 1) & 0x7Fu;
            if (k & 0x40u) {
                // A k from 64 up sets the value to its low six bits times 1024: k = 65 gives 1024.
                v = Wrap16((k & 0x3Fu) << 10);
            } else {
                v = AddWrapping(v, kRampTable[k]);
            }
            emit(v);
            continue;
        }
        // An even byte starts a two-byte code; a block cut inside one ends here.
        if (end - p < 2) break;
        const uint32_t w = LoadLe16(data + p);
        p += 2;
        // Bits 1 to 3 pick the ramp length and bits 4 to 15 the target, so targets lie on a grid
        // of 16.
        const uint16_t n = kRampLengths[(w >> 1) & 7u];
        const int16_t target = Wrap16(w & 0xFFF0u);
        // Both operands are exact in single precision, so the single-precision quotient is the
        // exact quotient rounded once.
        const float step = static_cast<float>(int32_t{target} - int32_t{v}) / static_cast<float>(n);
        float x = static_cast<float>(v);
        // The line is built by float accumulation and truncation towards zero. From 0 to 160 over
        // 16 samples the step is 10, and the samples are 10, 20, ..., 160.
        for (uint16_t j = 0; j < n && o < out.size(); ++j) {
            x += step;
            emit(Wrap16(static_cast<uint32_t>(static_cast<int32_t>(x))));
        }
        // The running value becomes the exact target whatever the truncated last sample was, even
        // when the output ran out mid-ramp.
        v = target;
    }
    return written;
}

size_t RampSampleCount(ByteSpan block) {
    constexpr size_t kCodesOffset = 10;
    if (block.size() < kCodesOffset) return 0;
    const uint8_t* data = block.data();
    const size_t end = block.size();
    const int32_t count = static_cast<int32_t>(LoadLe32(data + 4));
    // Starts at 1 for the first sample, which DecodeRamp always writes.
    size_t samples = 1;
    size_t p = kCodesOffset;
    for (int64_t i = 0; i < count && p < end; ++i) {
        if (data[p] & 1u) {
            p += 1;
            samples += 1;
            continue;
        }
        if (end - p < 2) break;
        // A ramp counts its full length, as DecodeRamp writes it when the output has room.
        samples += kRampLengths[(LoadLe16(data + p) >> 1) & 7u];
        p += 2;
    }
    return samples;
}

namespace {

// The PCM buffer: the header's length in whole samples, but never more than the codes can fill,
// so a damaged length cannot make a small entry ask for hundreds of megabytes.
std::vector<int16_t> PcmBuffer(const WadyHeader& h, uint64_t producible) {
    // Example: a header claiming 1,000,000 bytes, with codes for only 300 samples, gives 300
    // samples.
    return std::vector<int16_t>(
        static_cast<size_t>(std::min<uint64_t>(h.pcmLength / 2, producible)), 0);
}

}  // namespace

Result<DecodedSound> DecodeRampEntry(ByteSpan entry) {
    const auto h = ParseWadyHeader(entry);
    if (!h) return Error{"not a WADY entry"};
    auto format = WadyPlaybackFormat(*h, WadyCodec::Ramp);
    if (!format) return Error{format.error()};
    // A mono entry is a single block after the header.
    if (format->channels == 1) {
        const ByteSpan block = entry.subspan(kWadyHeaderSize);
        DecodedSound sound{*format, PcmBuffer(*h, RampSampleCount(block))};
        DecodeRamp(block, sound.samples, 1);
        return sound;
    }
    // Stereo: a 32-bit length at offset 48 counts the left block after its unread word, so the
    // right block starts at 52 + 4 + that length. When the length cannot be read, the sound is
    // empty.
    const auto leftLength = ReadLe32(entry, kWadyHeaderSize);
    if (!leftLength) return DecodedSound{*format, {}};
    constexpr size_t kLeftBlock = kWadyHeaderSize + 4;
    const ByteSpan left = entry.subspan(kLeftBlock);
    const uint64_t rightAt = uint64_t{kLeftBlock} + 4 + *leftLength;
    // A right block placed past the entry's end is left empty, and the right channel stays silent.
    const ByteSpan right =
        rightAt < entry.size() ? entry.subspan(static_cast<size_t>(rightAt)) : ByteSpan{};
    // The longer channel sizes the buffer; the shorter one leaves silence at its end.
    const uint64_t frames = std::max(RampSampleCount(left), RampSampleCount(right));
    DecodedSound sound{*format, PcmBuffer(*h, 2 * frames)};
    std::span<int16_t> out(sound.samples);
    // Left samples go to even positions and right samples to odd ones, each with stride 2.
    DecodeRamp(left, out, 2);
    if (!right.empty() && out.size() > 1) DecodeRamp(right, out.subspan(1), 2);
    return sound;
}

Result<DecodedSound> DecodeStepEntry(ByteSpan entry) {
    const auto h = ParseWadyHeader(entry);
    if (!h) return Error{"not a WADY entry"};
    auto format = WadyPlaybackFormat(*h, WadyCodec::Step);
    if (!format) return Error{format.error()};
    // One sample per code byte, and no more than the header's frames.
    const ByteSpan codes = entry.subspan(kWadyHeaderSize);
    // One code makes one sample, so this is the lesser of frameCount × channels and the code
    // bytes.
    const uint64_t producible =
        std::min<uint64_t>(uint64_t{h->frameCount} * format->channels, codes.size());
    DecodedSound sound{*format, PcmBuffer(*h, producible)};
    std::array<int16_t, 2> running{};
    // The running values start at zero, as the encoder's do.
    DecodeStep(codes, sound.samples, h->scale, format->channels, h->frameCount, running);
    return sound;
}

Result<DecodedSound> DecodeWadyEntry(ByteSpan entry, WadyCodec codec) {
    return codec == WadyCodec::Step ? DecodeStepEntry(entry) : DecodeRampEntry(entry);
}

namespace {

// Whether a ramp block's codes end exactly at the block's end.
bool RampBlockFillsExactly(ByteSpan block) {
    constexpr size_t kCodesOffset = 10;
    if (block.size() < kCodesOffset) return false;
    const int32_t count = static_cast<int32_t>(LoadLe32(block.data() + 4));
    // A negative count cannot describe a block, so the layout does not fit.
    if (count < 0) return false;
    size_t p = kCodesOffset;
    for (int32_t i = 0; i < count; ++i) {
        if (p >= block.size()) return false;
        // One-byte codes take 1 byte and two-byte codes take 2. Running out before count codes
        // fails, and so does ending short of the end or 1 byte past it.
        p += (block[p] & 1u) ? 1 : 2;
    }
    return p == block.size();
}

bool FitsStep(ByteSpan entry, const WadyHeader& h) {
    if (h.channels != 1 && h.channels != 2) return false;
    // ParseWadyHeader guarantees the 48 header bytes, so the subtraction cannot underflow.
    // Example: 1000 stereo frames fit an entry of 48 + 2000 bytes.
    return uint64_t{h.frameCount} * h.channels == entry.size() - kWadyHeaderSize;
}

bool FitsRamp(ByteSpan entry, const WadyHeader& h) {
    if (h.formatChannels == 1) return RampBlockFillsExactly(entry.subspan(kWadyHeaderSize));
    if (h.formatChannels != 2) return false;
    const auto leftLength = ReadLe32(entry, kWadyHeaderSize);
    constexpr size_t kLeftBlock = kWadyHeaderSize + 4;
    // The sum is done in 64 bits, so a huge length cannot wrap past this check.
    if (!leftLength || uint64_t{kLeftBlock} + 4 + *leftLength > entry.size()) return false;
    const size_t rightAt = kLeftBlock + 4 + *leftLength;
    // Here the left block is bounded by its length word, and each block must end exactly at its
    // own end.
    return RampBlockFillsExactly(entry.subspan(kLeftBlock, rightAt - kLeftBlock)) &&
           RampBlockFillsExactly(entry.subspan(rightAt));
}

}  // namespace

std::optional<WadyCodec> WadyCodecOfEntry(ByteSpan entry) {
    const auto h = ParseWadyHeader(entry);
    if (!h) return std::nullopt;
    const bool step = FitsStep(entry, *h);
    const bool ramp = FitsRamp(entry, *h);
    // Both codecs fitting, or neither, gives no answer.
    if (step == ramp) return std::nullopt;
    return step ? WadyCodec::Step : WadyCodec::Ramp;
}

}  // namespace tavrin
