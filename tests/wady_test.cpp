/*
 * Tests the WADY sound codecs, the music stream, the WAV reader and the tvntool command-line tool.
 * Entries are built by hand from WadyHeaderBytes plus ramp blocks from RampBlock or raw step
 * codes. They are fed to DecodeStep, DecodeRamp and the entry decoders, and the results are
 * checked against worked values. The encoders are checked by round trip: synthetic signals from
 * SumOfSines and SpeechLike are encoded and decoded, and SnrDb measures how much of the signal
 * survives. The tvntool tests run the built binary through std::system in a temporary directory
 * and check exit codes, stderr text and the files written.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "core/common/rng.h"
#include "core/resources/file_io.h"
#include "core/sound/wady.h"
#include "core/sound/wady_encoder.h"
#include "core/sound/wady_stream.h"
#include "core/sound/wav_file.h"
#include "test_game.h"
#include "test_paths.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// Builds a zeroed header of kWadyHeaderSize bytes with the "WADY" magic, the scale at byte 5, the
// channel count at bytes 6 and 34, the rate 22050 at bytes 8 and 36, the frame count at 16, the
// PCM byte length at 20, a 1 at 32 and 16 at 46. Other fields stay zero unless a test writes them.
// RefusesWhatCannotBePlayed shows that the ramp codec reads the channel count at 34 and the step
// codec reads it at 6.
Bytes WadyHeaderBytes(uint16_t channels, uint32_t pcmLength, uint32_t frames = 0,
                      uint8_t scale = 1) {
    Bytes h(kWadyHeaderSize, 0);
    std::memcpy(h.data(), "WADY", 4);
    h[5] = scale;
    h[6] = static_cast<uint8_t>(channels);
    StoreLe32(h.data() + 8, 22050);
    StoreLe32(h.data() + 16, frames);
    StoreLe32(h.data() + 20, pcmLength);
    h[32] = 1;
    h[34] = static_cast<uint8_t>(channels);
    StoreLe32(h.data() + 36, 22050);
    h[46] = 16;
    return h;
}

// A ramp block: unread word, code count, first sample, codes.
Bytes RampBlock(int32_t count, int16_t first, std::initializer_list<uint8_t> codes) {
    // Layout: a 32-bit word, the 32-bit code count, the 16-bit first sample, then the codes. The 4
    // + 4 + 2 bytes before the codes make the 10-byte head of an empty block.
    Bytes b;
    AppendLe32(b, 0);
    AppendLe32(b, static_cast<uint32_t>(count));
    AppendLe16(b, static_cast<uint16_t>(first));
    b.insert(b.end(), codes);
    return b;
}

// The output is prefilled with 0x7777 so that any slot the decoder leaves unwritten stands out. It
// is then cut to the count DecodeRamp returns; the default room is 400 samples.
std::vector<int16_t> Ramp(const Bytes& block, size_t outSamples = 400) {
    std::vector<int16_t> out(outSamples, 0x7777);
    out.resize(DecodeRamp(block, out, 1));
    return out;
}

// Codes with the top bit set replace the running value, whatever it was before. Codes below 0x80
// add a step that the scale multiplies: 0x01 adds 2 at scale 1 and 6 at scale 3, so 10 becomes 16.
// Sums wrap in 16 bits: 32000 + 1000 = 33000, which wraps to 33000 - 65536 = -32536.
TEST(StepCodec, EachCodeSetsOrStepsTheRunningValue) {
    struct Case {
        uint8_t code;
        int16_t before;
        uint8_t scale;
        int16_t after;
    } cases[] = {
        {0x80, 1234, 1, 0},       {0xC0, 5, 1, -32768},     {0xBF, 0, 1, 32256}, {0xFF, 0, 1, -512},
        {0x40, 777, 2, 777},      {0x3F, 0, 2, 2000},       {0x7F, 0, 2, -2000}, {0x01, 10, 3, 16},
        {0x3F, 32000, 1, -32536}, {0x7F, -32000, 1, 32536},
    };
    for (const Case& c : cases) {
        // running holds one value per channel; mono uses only slot 0.
        std::array<int16_t, 2> running{c.before, 0};
        int16_t out = 0;
        const uint8_t code[] = {c.code};
        EXPECT_EQ(DecodeStep(code, {&out, 1}, c.scale, 1, 1, running), 1u);
        EXPECT_EQ(out, c.after) << "code " << int{c.code};
        EXPECT_EQ(running[0], c.after);
    }
}

TEST(StepCodec, StereoAlternatesAndPiecesContinueWhereTheyStopped) {
    // With two channels the codes alternate left, right. Left takes 0x01, 0x01, 0x41, giving 2, 4,
    // 2; right takes 0x02, 0x02, 0x42, giving 4, 8, 4. The last two codes set 8192 and 16384
    // outright.
    const uint8_t codes[] = {0x01, 0x02, 0x01, 0x02, 0x41, 0x42, 0x90, 0xA0};
    std::array<int16_t, 2> running{};
    std::vector<int16_t> whole(8);
    EXPECT_EQ(DecodeStep(codes, whole, 1, 2, 4, running), 8u);
    EXPECT_EQ(whole, (std::vector<int16_t>{2, 4, 4, 8, 2, 4, 8192, 16384}));

    std::array<int16_t, 2> r2{};
    std::vector<int16_t> pieces(8);
    // One frame, then three more, with r2 carried across both calls. This gives the same samples
    // and final running values as one call over all four frames.
    DecodeStep(ByteSpan(codes, 2), std::span(pieces).first(2), 1, 2, 1, r2);
    DecodeStep(ByteSpan(codes + 2, 6), std::span(pieces).subspan(2), 1, 2, 3, r2);
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(r2, running);

    // Short codes or output end the decoding, whatever the frame count says.
    std::array<int16_t, 2> r3{};
    std::vector<int16_t> small(3);
    // The output has room for only 3 samples, so 3 are decoded even though 1000 frames are
    // allowed.
    EXPECT_EQ(DecodeStep(codes, small, 1, 2, 1000, r3), 3u);
    // Only five codes are given, so five samples come out.
    EXPECT_EQ(DecodeStep(ByteSpan(codes, 5), whole, 1, 2, 1000, r3), 5u);
}

TEST(RampCodec, TwoByteCodeDrawsALineToItsTarget) {
    // 0x1000: ramp index 0 (three samples) towards 4096; then +0 shows the running value.
    EXPECT_EQ(Ramp(RampBlock(2, 0, {0x00, 0x10, 0x01})),
              (std::vector<int16_t>{0, 1365, 2730, 4096, 4096}));
    // Ramp index 7 draws 256 samples; the line ends on its target.
    const auto longRamp = Ramp(RampBlock(1, 0, {0x0E, 0x20}), 1000);
    // 257 samples: the first sample plus the 256 of the ramp.
    ASSERT_EQ(longRamp.size(), 257u);
    EXPECT_EQ(longRamp.back(), 0x2000);
    // Falling lines truncate toward zero.
    EXPECT_EQ(Ramp(RampBlock(1, 100, {0x00, 0x00})), (std::vector<int16_t>{100, 66, 33, 0}));
}

TEST(RampCodec, OneByteCodesStepOrSetTheValue) {
    struct Case {
        uint8_t code;
        int16_t before;
        int16_t after;
    } cases[] = {
        {0x03, 10, 14},         // k 1: +4
        {0x41, 10, 10},         // k 32: -0
        {0x43, 10, 6},          // k 33: -4
        {0x3F, 0, 8000},        // k 31: +8000
        {0x3F, 30000, -27536},  // wraps
        {0x81, 99, 0},          // k 64: absolute 0
        {0x83, 99, 1024},       // k 65
        {0xBF, 99, 31744},      // k 95
        {0xC1, 99, -32768},     // k 96
        {0xFF, 99, -1024},      // k 127
    };
    for (const Case& c : cases) {
        // Each block holds one code after the first sample `before`, so the output is exactly
        // [before, after].
        const auto out = Ramp(RampBlock(1, c.before, {c.code}));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[1], c.after) << "code " << int{c.code};
    }
}

TEST(RampCodec, TheLast300CodesStartFromSilence) {
    // N = 300: the value is reset before the first code; N = 299 never resets.
    std::vector<uint8_t> codes(300, 0x03);
    // The codes are appended after an empty block so that the count field and the number of codes
    // can be set apart. Each 0x03 adds 4: after a reset this gives 0 + 4 = 4, and without one it
    // gives 5000 + 4 = 5004.
    Bytes b300 = RampBlock(300, 5000, {});
    b300.insert(b300.end(), codes.begin(), codes.end());
    EXPECT_EQ(Ramp(b300)[1], 4);
    Bytes b299 = RampBlock(299, 5000, {});
    b299.insert(b299.end(), codes.begin(), codes.end() - 1);
    EXPECT_EQ(Ramp(b299)[1], 5004);
}

TEST(RampCodec, StopsAtTheEndOfTheBlockAndTheOutput) {
    // A count far beyond the codes, a two-byte code cut in half, a ramp longer than out.
    EXPECT_EQ(Ramp(RampBlock(1000000, 7, {0x03, 0x03})).size(), 3u);
    // 0x0E opens a two-byte code whose second byte is missing, so only the first sample and the +4
    // step come out.
    EXPECT_EQ(Ramp(RampBlock(5, 7, {0x03, 0x0E})).size(), 2u);
    // The 257-sample ramp is cut to the 10 output slots.
    EXPECT_EQ(Ramp(RampBlock(1, 0, {0x0E, 0x20}), 10).size(), 10u);
    // A negative count yields the first sample and no codes.
    EXPECT_EQ(Ramp(RampBlock(-5, 7, {0x03})).size(), 1u);
    // Nine bytes are one short of the 10-byte block head, so not even the first sample is read.
    EXPECT_TRUE(Ramp(Bytes(9, 0)).empty());
}

TEST(WadyEntry, WholeEntriesFillExactlyTheHeadersPcmLength) {
    // Mono ramp: the codes would give five samples; the header allows three.
    Bytes mono = WadyHeaderBytes(1, 6);
    const Bytes block = RampBlock(4, 1, {0x03, 0x03, 0x03, 0x03});
    mono.insert(mono.end(), block.begin(), block.end());
    auto m = DecodeRampEntry(mono);
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->samples, (std::vector<int16_t>{1, 5, 9}));
    EXPECT_EQ(m->format, (PcmFormat{1, 22050}));

    // Stereo ramp: left at 52, right at 56 + L; the odd PCM length rounds down, and what the
    // blocks do not reach stays silent.
    Bytes stereo = WadyHeaderBytes(2, 13);
    const Bytes left = RampBlock(1, 100, {0x03});
    const Bytes right = RampBlock(2, -100, {0x43, 0x43});
    // The word after the header holds the left block's size minus 4. Here that is 11 - 4 = 7, so
    // the right block starts at 56 + 7 = 63, right after the 11-byte left block that starts at 52.
    AppendLe32(stereo, static_cast<uint32_t>(left.size() - 4));
    stereo.insert(stereo.end(), left.begin(), left.end());
    stereo.insert(stereo.end(), right.begin(), right.end());
    auto s = DecodeRampEntry(stereo);
    ASSERT_TRUE(s) << s.error();
    // 13 bytes round down to 6 samples, which is 3 frames. Left gives 100, 104 and then silence;
    // right gives -100, -104, -108. Interleaved: 100, -100, 104, -104, 0, -108.
    EXPECT_EQ(s->samples, (std::vector<int16_t>{100, -100, 104, -104, 0, -108}));

    // Step: the frame count bounds the codes read, and the PCM holds no more than they give.
    Bytes step = WadyHeaderBytes(2, 16, 2, 2);
    step.insert(step.end(), {0x01, 0x41, 0x01, 0x41, 0x01, 0x01});
    auto st = DecodeStepEntry(step);
    ASSERT_TRUE(st) << st.error();
    EXPECT_EQ(st->samples, (std::vector<int16_t>{4, -4, 8, -8}));
}

TEST(WadyEntry, DamagedPcmLengthsGiveOnlyWhatTheCodesProduce) {
    // A 256 MiB claim in the header must not decide how much is allocated or returned.
    constexpr uint32_t kClaimed = 0x10000000;  // 256 MiB
    Bytes mono = WadyHeaderBytes(1, kClaimed);
    // Three two-byte codes each ramp over 256 samples, and one step follows: 1 + 3 × 256 + 1 = 770
    // samples.
    const Bytes monoBlock = RampBlock(0x7FFFFFFF, 0, {0x0E, 0x00, 0x0E, 0x00, 0x0E, 0x00, 0x03});
    mono.insert(mono.end(), monoBlock.begin(), monoBlock.end());

    Bytes stereo = WadyHeaderBytes(2, kClaimed);
    const Bytes left = RampBlock(1, 0, {0x03});
    // Left ends after 2 frames and right after 1 + 256 = 257, so the entry has 257 × 2 = 514
    // samples.
    const Bytes right = RampBlock(1, 0, {0x0E, 0x00});
    AppendLe32(stereo, static_cast<uint32_t>(left.size() - 4));
    stereo.insert(stereo.end(), left.begin(), left.end());
    stereo.insert(stereo.end(), right.begin(), right.end());

    // The frame count 0xFFFFFFFF would allow any number of codes, but only 10 exist.
    Bytes step = WadyHeaderBytes(2, kClaimed, 0xFFFFFFFF);
    step.insert(step.end(), 10, 0x01);

    const struct {
        const char* what;
        Bytes entry;
        WadyCodec codec;
        size_t samples;
    } cases[] = {
        {"ramp mono: first sample, three ramps of 256, one step", mono, WadyCodec::Ramp, 770},
        {"ramp stereo: the longer channel's 257 frames", stereo, WadyCodec::Ramp, 514},
        {"step: one sample per code", step, WadyCodec::Step, 10},
    };
    for (const auto& c : cases) {
        const auto sound = DecodeWadyEntry(c.entry, c.codec);
        ASSERT_TRUE(sound) << c.what << ": " << sound.error();
        EXPECT_EQ(sound->samples.size(), c.samples) << c.what;
    }
}

TEST(WadyEntry, RefusesWhatCannotBePlayed) {
    // Writes a little-endian value of `width` bytes at `offset` into a mono header claiming 100
    // PCM bytes. It then pads the entry to 200 bytes with 0x03 codes, so that only the changed
    // field can cause the refusal.
    auto withField = [](size_t offset, uint32_t value, int width) {
        Bytes b = WadyHeaderBytes(1, 100);
        for (int i = 0; i < width; ++i) b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        b.resize(200, 0x03);
        return b;
    };
    const struct {
        const char* what;
        Bytes entry;
        WadyCodec codec;
    } cases[] = {
        {"not WADY", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, WadyCodec::Ramp},
        {"short header", Bytes{'W', 'A', 'D', 'Y', 1, 1}, WadyCodec::Step},
        {"PCM over 256 MiB", withField(20, kMaxWadyPcmBytes + 2, 4), WadyCodec::Ramp},
        {"three channels (ramp)", withField(34, 3, 2), WadyCodec::Ramp},
        {"three channels (step)", withField(6, 3, 2), WadyCodec::Step},
        {"no channels", withField(34, 0, 2), WadyCodec::Ramp},
        {"rate 0", withField(36, 0, 4), WadyCodec::Step},
        {"8-bit", withField(46, 8, 2), WadyCodec::Ramp},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(DecodeWadyEntry(c.entry, c.codec)) << c.what;
    }
}

// ---- streaming ----

TEST(WadyEntry, TellsTheCodecItsBytesFitWhenOnlyOneDoes) {
    // Right is the left signal negated and halved, so the two channels differ.
    std::vector<int16_t> mono(5000), stereo(10000);
    for (size_t i = 0; i < mono.size(); ++i) {
        mono[i] = static_cast<int16_t>(8000 * std::sin(0.05 * static_cast<double>(i)));
        stereo[2 * i] = mono[i];
        stereo[2 * i + 1] = static_cast<int16_t>(-mono[i] / 2);
    }
    // On failure the lambda returns empty bytes so that the case table can still be built; the
    // failure itself is reported by EXPECT_TRUE.
    auto made = [](std::span<const int16_t> samples, uint16_t channels, WadyCodec codec) {
        auto entry = EncodeWadyEntry(samples, {channels, 22050}, codec);
        EXPECT_TRUE(entry) << entry.error();
        return entry ? *entry : Bytes{};
    };
    // A PCM length of 0 with a block holding no codes.
    Bytes emptyRamp = WadyHeaderBytes(1, 0);
    const Bytes noCodes = RampBlock(0, 0, {});
    emptyRamp.insert(emptyRamp.end(), noCodes.begin(), noCodes.end());
    // Dropping the last byte leaves ramp codes that no longer fill their block.
    Bytes cutRamp = made(mono, 1, WadyCodec::Ramp);
    cutRamp.pop_back();
    // One extra byte leaves more step codes than the frame count allows.
    Bytes longStep = made(mono, 1, WadyCodec::Step);
    longStep.push_back(0);

    const struct {
        const char* what;
        Bytes entry;
        std::optional<WadyCodec> codec;
    } cases[] = {
        {"ramp, mono", made(mono, 1, WadyCodec::Ramp), WadyCodec::Ramp},
        {"ramp, stereo", made(stereo, 2, WadyCodec::Ramp), WadyCodec::Ramp},
        {"step, mono", made(mono, 1, WadyCodec::Step), WadyCodec::Step},
        {"step, stereo", made(stereo, 2, WadyCodec::Step), WadyCodec::Step},
        // Ten bytes of an empty ramp block against ten frames of step codes: both fit.
        {"both fit",
         [] {
             // Ten frames of step codes match exactly the 10-byte head of an empty ramp block.
             Bytes b = WadyHeaderBytes(1, 20, 10);
             const Bytes block = RampBlock(0, 0, {});
             b.insert(b.end(), block.begin(), block.end());
             return b;
         }(),
         {}},
        {"an empty ramp sound still tells", emptyRamp, WadyCodec::Ramp},
        {"ramp codes cut short", cutRamp, {}},
        {"step codes with a byte too many", longStep, {}},
        {"not WADY", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, {}},
    };
    // A codec is expected only when exactly one of the two fits the bytes; when both or neither
    // fit, the result is nullopt.
    for (const auto& c : cases) EXPECT_EQ(WadyCodecOfEntry(c.entry), c.codec) << c.what;
}

TEST(WadyMusicStream, ShortEntriesAndShortLoopsAreReadOnceNotPieceByPiece) {
    const struct {
        const char* what;
        size_t codes;
        uint32_t loopStart;
    } cases[] = {
        {"a two-byte entry", 2, 0},
        {"a three-second entry with a four-byte loop", 3 * 22050, 3 * 22050 - 4},
    };
    for (const auto& c : cases) {
        // The PCM length is two bytes per code. Offset 12 gets the code count, 24 the loop start,
        // and 28–29 the little-endian loop value 300. The reference walk below uses all three when
        // it jumps back.
        Bytes source = WadyHeaderBytes(1, static_cast<uint32_t>(c.codes * 2));
        StoreLe32(source.data() + 12, static_cast<uint32_t>(c.codes));
        StoreLe32(source.data() + 24, c.loopStart);
        source[28] = 300 & 0xFF;
        source[29] = 300 >> 8;
        // Every code is below 0x80, so each one is a relative step, never an outright setting.
        for (size_t i = 0; i < c.codes; ++i) source.push_back(static_cast<uint8_t>(i * 7 % 0x80));
        int reads = 0;
        // Counts each call and copies from `offset`, stopping at the end of the source.
        const SourceReader read = [&](uint64_t offset, std::span<uint8_t> out) {
            ++reads;
            const size_t n = std::min<size_t>(out.size(), source.size() - offset);
            std::memcpy(out.data(), source.data() + offset, n);
            return n;
        };
        auto stream = WadyMusicStream::Open(source, 0, source.size());
        ASSERT_TRUE(stream) << c.what << ": " << stream.error();

        // Five seconds, a second at a time, against the codes walked one by one.
        std::vector<int16_t> heard(5 * 22050);
        // Five one-second pieces run well past the end of either entry, so the loop is replayed
        // many times.
        for (size_t second = 0; second < 5; ++second)
            stream->Decode(read, std::span(heard).subspan(second * 22050, 22050));
        std::vector<int16_t> expected;
        std::array<int16_t, 2> running{};
        // The reference decodes one code at a time. At the end of the codes it jumps back to
        // loopStart and restores the running value to 300.
        for (size_t at = 0; expected.size() < heard.size(); ++at) {
            if (at == c.codes) {
                at = c.loopStart;
                running = {300, 0};
            }
            int16_t v = 0;
            DecodeStep(ByteSpan(source).subspan(kWadyHeaderSize + at, 1), {&v, 1}, 1, 1, 1,
                       running);
            expected.push_back(v);
        }
        EXPECT_EQ(heard, expected) << c.what;
        // 110250 samples in at most 8 reads: the short entry or short loop must be kept in memory
        // rather than fetched again for each pass.
        EXPECT_LE(reads, 8) << c.what;
    }
}

// ---- encoders ----

double SnrDb(std::span<const int16_t> reference, std::span<const int16_t> decoded) {
    // Returns 10·log10(Σs² / Σe²), where e is the difference between reference and decoded
    // samples. For example, errors one tenth the size of the signal give 20 dB. Identical signals
    // return 200 so that no division by zero occurs. decoded is indexed up to reference.size(), so
    // it must be at least that long.
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        const double s = reference[i];
        const double e = s - decoded[i];
        signal += s * s;
        noise += e * e;
    }
    return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

std::vector<int16_t> SumOfSines(size_t frames, uint32_t rate, size_t channels) {
    std::vector<int16_t> out(frames * channels);
    for (size_t t = 0; t < frames; ++t) {
        for (size_t c = 0; c < channels; ++c) {
            const double x = static_cast<double>(t) / rate;
            // Tones at 220, 1375 and 4410 Hz, with peaks adding to at most 16000, so they fit in
            // int16. The channel index shifts the phase of the first and third tones so the
            // channels differ.
            const double v = 9000 * std::sin(2 * std::numbers::pi * 220 * x + c) +
                             5000 * std::sin(2 * std::numbers::pi * 1375 * x) +
                             2000 * std::sin(2 * std::numbers::pi * 4410 * x + 0.5 * c);
            out[t * channels + c] = static_cast<int16_t>(std::lround(v));
        }
    }
    return out;
}

// Speech-like: a pitched pulse train and noise through two formant resonators, with syllables
// that swell and fade, and pauses between them.
std::vector<int16_t> SpeechLike(size_t frames, uint32_t rate) {
    Rng rng;
    // A fixed seed makes the signal the same on every run.
    rng.Seed(7);
    struct Resonator {
        double a1, a2, y1 = 0, y2 = 0;
        // A two-pole filter: y = x + a1·y1 - a2·y2.
        double Run(double x) {
            const double y = x + a1 * y1 - a2 * y2;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
    auto make = [&](double freq, double bandwidth) {
        // The pole radius is r = exp(-π·bandwidth/rate); a1 = 2r·cos(2π·freq/rate) and a2 = r².
        const double r = std::exp(-std::numbers::pi * bandwidth / rate);
        return Resonator{2 * r * std::cos(2 * std::numbers::pi * freq / rate), r * r};
    };
    Resonator f1 = make(700, 130), f2 = make(1800, 200);
    std::vector<int16_t> out(frames);
    // Pulses at 140 Hz, which is 157.5 samples apart at 22050 Hz.
    const double period = rate / 140.0;
    double phase = 0;
    for (size_t t = 0; t < frames; ++t) {
        // The position within each 0.25 s syllable. The envelope is a half sine over the first
        // 80%, then 0.05 s of silence.
        const double syllable = std::fmod(static_cast<double>(t) / rate, 0.25) / 0.25;
        const double envelope = syllable < 0.8 ? std::sin(std::numbers::pi * syllable / 0.8) : 0;
        phase += 1;
        // A noise term from rng.Next(), offset by 16384 and scaled by 0.3. Each pitch period adds
        // a pulse of 6 on top.
        double excitation = (rng.Next() - 16384) / 16384.0 * 0.3;
        if (phase >= period) {
            phase -= period;
            excitation += 6;
        }
        const double y = f2.Run(f1.Run(excitation)) * envelope * 60;
        // Clamped so that resonant peaks cannot overflow int16.
        out[t] = static_cast<int16_t>(std::clamp(std::lround(y), -32768L, 32767L));
    }
    return out;
}

// Step must keep at least 30 dB and ramp at least 20 dB. Each decode must also return the encoded
// format and exactly as many samples as went in.
TEST(WadyEncoder, RoundTripsKeepTheSignal) {
    const auto sines = SumOfSines(44100, 44100, 2);
    const auto sinesMono = SumOfSines(22050, 22050, 1);
    const auto speech = SpeechLike(22050, 22050);
    const struct {
        const char* what;
        const std::vector<int16_t>& samples;
        PcmFormat format;
        WadyCodec codec;
        double minSnr;
    } cases[] = {
        {"step, sines, stereo", sines, {2, 44100}, WadyCodec::Step, 30},
        {"step, sines, mono", sinesMono, {1, 22050}, WadyCodec::Step, 30},
        {"step, speech", speech, {1, 22050}, WadyCodec::Step, 30},
        {"ramp, sines, stereo", sines, {2, 44100}, WadyCodec::Ramp, 20},
        {"ramp, sines, mono", sinesMono, {1, 22050}, WadyCodec::Ramp, 20},
        {"ramp, speech", speech, {1, 22050}, WadyCodec::Ramp, 20},
    };
    for (const auto& c : cases) {
        auto entry = EncodeWadyEntry(c.samples, c.format, c.codec);
        ASSERT_TRUE(entry) << c.what << ": " << entry.error();
        auto decoded = DecodeWadyEntry(*entry, c.codec);
        ASSERT_TRUE(decoded) << c.what << ": " << decoded.error();
        EXPECT_EQ(decoded->format, c.format) << c.what;
        ASSERT_EQ(decoded->samples.size(), c.samples.size()) << c.what;
        const double snr = SnrDb(c.samples, decoded->samples);
        EXPECT_GE(snr, c.minSnr) << c.what;
        // About a byte per sample at most; the ramp codec saves where lines fit.
        EXPECT_LE(entry->size(), kWadyHeaderSize + 4 + c.samples.size() + 20) << c.what;
    }
}

TEST(WadyEncoder, StepLoopStartResumesWithTheStoredRunningValues) {
    const auto sines = SumOfSines(5000, 22050, 2);
    StepEncodeOptions options;
    options.loopStartFrame = 1234;
    auto entry = EncodeStepEntry(sines, {2, 22050}, options);
    ASSERT_TRUE(entry) << entry.error();
    const auto header = ParseWadyHeader(*entry);
    ASSERT_TRUE(header);
    // The loop start is stored in codes, not frames: 1234 stereo frames are 2468 codes.
    EXPECT_EQ(header->loopStart, 1234u * 2);
    auto whole = DecodeStepEntry(*entry);
    ASSERT_TRUE(whole);
    std::vector<int16_t> resumed(whole->samples.size() - 1234 * 2);
    // Decoding from loopStart with the stored loop values and scale must give the same samples as
    // the whole decode from that point on.
    std::array<int16_t, 2> running = header->loopValues;
    DecodeStep(ByteSpan(*entry).subspan(kWadyHeaderSize + header->loopStart), resumed,
               header->scale, 2, resumed.size() / 2, running);
    EXPECT_TRUE(std::equal(resumed.begin(), resumed.end(), whole->samples.begin() + 1234 * 2));

    // A loop start equal to the frame count (5000) is refused.
    options.loopStartFrame = 5000;
    EXPECT_FALSE(EncodeStepEntry(sines, {2, 22050}, options));
}

TEST(WavFile, RoundTripsAndCutsAnOverlongDataChunk) {
    const std::vector<int16_t> samples = {1, -2, 300, -32768, 32767, 0};
    Bytes wav = EncodeWav({2, 11025}, samples);
    auto back = ParseWav(wav);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->format, (PcmFormat{2, 11025}));
    EXPECT_EQ(back->samples, samples);

    // A data chunk claiming more than the file holds keeps its whole frames.
    StoreLe32(wav.data() + 40, 1000);
    wav.resize(wav.size() - 3);
    back = ParseWav(wav);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->samples, (std::vector<int16_t>{1, -2, 300, -32768}));

    Bytes eightBit = EncodeWav({1, 8000}, samples);
    // Byte 34 holds the bits per sample; 8-bit data is refused.
    eightBit[34] = 8;
    EXPECT_FALSE(ParseWav(eightBit));
    EXPECT_FALSE(ParseWav(Bytes{'R', 'I', 'F', 'F'}));
}

int Tvntool(const std::string& arguments) {
    // Returns the raw std::system status, with stderr discarded. Only a zero result is compared
    // exactly.
    return std::system((std::string(TVNTOOL_BINARY) + " " + arguments + " 2>/dev/null").c_str());
}

TEST(TvntoolSound, PacksWavFilesWithTheArchivesCodecAndExtractsThemAgain) {
    testing::TempDir dir;
    const auto wavPath = dir.Path() / "M01.wav";
    const auto sines = SumOfSines(30000, 22050, 2);
    const Bytes wav = EncodeWav({2, 22050}, sines);
    ASSERT_TRUE(WriteFileAtomic(wavPath, wav));
    const std::string w = wavPath.string();
    const std::string d = dir.Path().string();
    struct Case {
        const char* archive;
        const char* packOptions;
        const char* extractOptions;
        WadyCodec stored;
    } cases[] = {
        {"qz_bgm.tvn", "--loop-start 100", "", WadyCodec::Step},
        {"qz_se0.tvn", "", "", WadyCodec::Ramp},
        {"qz_wav1.tvn", "--codec step", "--codec step", WadyCodec::Step},
    };
    for (const Case& c : cases) {
        const std::string archive = d + "/" + c.archive;
        ASSERT_EQ(Tvntool("pack " + archive + " --layout M " + c.packOptions + " " + w), 0)
            << c.archive;
        // The raw extract must be a WADY entry that decodes with the codec the archive name
        // implies.
        ASSERT_EQ(Tvntool("extract " + archive + " m01 " + d + "/raw.bin"), 0);
        const auto raw = ReadWholeFile(dir.Path() / "raw.bin");
        ASSERT_TRUE(raw && IsWady(*raw)) << c.archive;
        ASSERT_TRUE(DecodeWadyEntry(*raw, c.stored)) << c.archive;
        ASSERT_EQ(
            Tvntool("extract " + archive + " M01 " + d + "/out.wav --decode " + c.extractOptions),
            0);
        const auto out = ReadWholeFile(dir.Path() / "out.wav");
        ASSERT_TRUE(out);
        const auto back = ParseWav(*out);
        ASSERT_TRUE(back) << back.error();
        ASSERT_EQ(back->samples.size(), sines.size());
        EXPECT_GE(SnrDb(sines, back->samples), 20) << c.archive;
    }
    // A loop start of 30000 equals the frame count of the 30000-frame sound, so packing fails.
    EXPECT_NE(Tvntool("pack " + d + "/qz_bgm.tvn --layout M --loop-start 30000 " + w), 0);
    // A loop start is refused for a qz_se1 archive.
    EXPECT_NE(Tvntool("pack " + d + "/qz_se1.tvn --layout M --loop-start 10 " + w), 0);
    // An unknown codec name fails.
    EXPECT_NE(Tvntool("pack " + d + "/x.tvn --layout M --codec flac " + w), 0);
}

// A music archive packed under another name and renamed: tvntool decodes it with the codec it
// was made with and says that the game will play it as noise; where neither the bytes nor the
// name tell, it refuses and names --codec.
TEST(TvntoolSound, TellsTheCodecFromTheSoundNotTheFileName) {
    testing::TempDir dir;
    const fs::path d = dir.Path();
    const auto sines = SumOfSines(8000, 22050, 1);
    ASSERT_TRUE(WriteFileAtomic(d / "M01.wav", EncodeWav({1, 22050}, sines)));
    // Runs tvntool with stderr sent to a file, which it reads into `told` when asked. It returns
    // the exit code, or -1 if the process did not exit normally.
    auto run = [&](const std::string& arguments, std::string* told = nullptr) {
        const fs::path err = d / "stderr.txt";
        const int raw = std::system(
            (std::string(TVNTOOL_BINARY) + " " + arguments + " 2>'" + err.string() + "'").c_str());
        if (told) {
            const auto text = ReadWholeFile(err);
            *told = text ? std::string(text->begin(), text->end()) : std::string();
        }
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    // Each path opens with a single quote, closed after the file name in each command, so that
    // directory names with spaces pass through the shell.
    const std::string q = "'" + d.string() + "/";
    std::string told;

    // A name the engine does not know and no --codec: pack cannot choose.
    EXPECT_EQ(run("pack " + q + "music.tvn' --layout M " + q + "M01.wav'", &told), 1);
    EXPECT_NE(told.find("--codec step or --codec ramp"), std::string::npos) << told;
    EXPECT_FALSE(fs::exists(d / "music.tvn"));

    ASSERT_EQ(run("pack " + q + "music.tvn' --layout M --codec ramp " + q + "M01.wav'"), 0);
    // Renaming to a music name does not change the bytes, which still hold ramp codes. Extract
    // must follow the bytes and warn about the name.
    fs::rename(d / "music.tvn", d / "qz_bgm.tvn");
    EXPECT_EQ(run("extract " + q + "qz_bgm.tvn' M01 " + q + "out.wav' --decode", &told), 0);
    EXPECT_NE(told.find("plays it as noise"), std::string::npos) << told;
    const auto out = ReadWholeFile(d / "out.wav");
    ASSERT_TRUE(out);
    const auto back = ParseWav(*out);
    ASSERT_TRUE(back) << back.error();
    EXPECT_GE(SnrDb(sines, back->samples), 20);

    // unpack decodes with the same codec and records it for pack.
    ASSERT_EQ(run("unpack " + q + "qz_bgm.tvn' " + q + "folder'"), 0);
    const auto list = ReadWholeFile(d / "folder" / "tvnpack.txt");
    ASSERT_TRUE(list);
    EXPECT_NE(std::string(list->begin(), list->end()).find("codec ramp"), std::string::npos);

    // An archive whose only sound fits both codecs, under a name that does not tell.
    Bytes both = WadyHeaderBytes(1, 20, 10);
    const Bytes block = RampBlock(0, 0, {});
    both.insert(both.end(), block.begin(), block.end());
    ASSERT_TRUE(WriteFileAtomic(d / "E01.bin", both));
    ASSERT_EQ(run("pack " + q + "sounds.tvn' --layout M " + q + "E01.bin'"), 0);
    EXPECT_EQ(run("extract " + q + "sounds.tvn' E01 " + q + "e.wav' --decode", &told), 1);
    EXPECT_NE(told.find("give --codec step or --codec ramp"), std::string::npos) << told;
    EXPECT_EQ(run("extract " + q + "sounds.tvn' E01 " + q + "e.wav' --decode --codec step"), 0);
}

}  // namespace
}  // namespace tavrin
