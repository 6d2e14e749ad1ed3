/*
 * Checks the mixer's arithmetic (decibel volumes as gains out of 32768, saturating stereo sums,
 * rate conversion, where playback ends or wraps, writes that wrap) and the headless device, whose
 * positions follow the virtual clock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_platform.h"
#include "core/sound/mixer.h"

namespace tavrin {
namespace {

std::vector<int16_t> MixFrames(Mixer& m, size_t frames) {
    // Output is interleaved stereo, two samples a frame.
    std::vector<int16_t> out(frames * 2);
    m.Mix(out);
    return out;
}

TEST(Mixer, VolumeIsHundredthsOfADecibel) {
    const struct {
        int32_t volume;
        int32_t gain;
    } cases[] = {{0, 32768},  {-2000, 3277}, {-600, 16423}, {-4000, 328},
                 {-10000, 0}, {-20000, 0},   {500, 32768}};
    // The expected gains are 32768 times ten to the volume over 2000: -2000 gives a tenth, 3277;
    // -10000 and below are silent and positive volumes do not amplify.
    for (const auto& c : cases) EXPECT_EQ(GainOfVolume(c.volume), c.gain) << c.volume;
}

TEST(Mixer, AddsBuffersWithTheirVolumesAndSaturates) {
    Mixer m(8000);
    const std::vector<int16_t> loud(100, 30000), quiet(100, -1000), stereo = {100, -100, 100, -100};
    struct Case {
        const char* what;
        std::vector<std::pair<const std::vector<int16_t>*, int32_t>> buffers;  // pcm, volume
        uint16_t channels;
        int32_t primary;
        int16_t left, right;
    } cases[] = {
        {"one mono buffer on both sides", {{&quiet, 0}}, 1, 0, -1000, -1000},
        {"-6 dB halves", {{&quiet, -600}}, 1, 0, -502, -502},
        {"primary volume applies to all", {{&quiet, 0}}, 1, -600, -502, -502},
        {"silence", {{&loud, -10000}}, 1, 0, 0, 0},
        {"two loud buffers clip", {{&loud, 0}, {&loud, 0}}, 1, 0, 32767, 32767},
        {"stereo keeps its sides", {{&stereo, 0}}, 2, 0, 100, -100},
    };
    for (const Case& c : cases) {
        // Every slot is released first so nothing from the previous case still sounds.
        for (int id = 0; id < kSoundBufferCount; ++id) m.Release(id);
        m.SetPrimaryVolume(c.primary);
        int id = 0;
        for (const auto& [pcm, volume] : c.buffers) {
            ASSERT_TRUE(m.Create(id, {c.channels, 8000}, *pcm));
            m.SetVolume(id, volume);
            m.Play(id++, true);
        }
        // Only the first frame is checked: -1000 × 16423 / 32768 is -501.2, expected as -502, and
        // 30000 + 30000 clips to 32767.
        const auto out = MixFrames(m, 2);
        EXPECT_EQ(out[0], c.left) << c.what;
        EXPECT_EQ(out[1], c.right) << c.what;
    }
}

TEST(Mixer, ConvertsRatesAndEndsOrLoopsAtTheRightFrame) {
    Mixer m(8000);
    // Half the output rate: every input frame lasts two output frames, with the line between.
    const std::vector<int16_t> ramp = {0, 1000, 2000, 3000};
    ASSERT_TRUE(m.Create(0, {1, 4000}, ramp));
    m.Play(0, false);
    const auto out = MixFrames(m, 10);
    EXPECT_EQ(out, (std::vector<int16_t>{0,    0,    500,  500,  1000, 1000, 1500, 1500, 2000, 2000,
                                         2500, 2500, 3000, 3000, 3000, 3000, 0,    0,    0,    0}));
    EXPECT_FALSE(m.Playing(0));
    // Position counts bytes: four mono 16-bit frames end at 8.
    EXPECT_EQ(m.Position(0), 8u);
    // Playing a finished buffer again starts it from the beginning.
    m.Play(0, false);
    EXPECT_EQ(m.Position(0), 0u);

    // Looping wraps; a jump of hours keeps the position inside the buffer.
    ASSERT_TRUE(m.Create(1, {2, 16000}, std::vector<int16_t>(16000 * 2)));
    m.Play(1, true);
    // Five hours and half a second of 8000 Hz output; the one-second loop keeps only the half,
    // 8000 stereo 16-bit frames, 32000 bytes.
    m.Advance(8000ull * 3600 * 5 + 4000);
    EXPECT_TRUE(m.Playing(1));
    EXPECT_EQ(m.Position(1), 8000u * 4);
}

TEST(Mixer, RefillsARegionAcrossTheEnd) {
    Mixer m(8000);
    ASSERT_TRUE(m.Create(3, {1, 8000}, std::vector<int16_t>(6, 0)));
    const std::vector<int16_t> piece = {1, 2, 3, 4};
    EXPECT_TRUE(m.Write(3, 8, piece));  // samples 4, 5, then 0, 1
    m.Play(3, true);
    // After the write the buffer holds 3, 4, 0, 0, 1, 2, each on both sides.
    EXPECT_EQ(MixFrames(m, 6), (std::vector<int16_t>{3, 3, 4, 4, 0, 0, 0, 0, 1, 1, 2, 2}));
    // Seven samples do not fit six, and slot 4 was never created.
    EXPECT_FALSE(m.Write(3, 0, std::vector<int16_t>(7)));
    EXPECT_FALSE(m.Write(4, 0, piece));
}

TEST(HeadlessAudio, PositionsFollowTheVirtualClock) {
    HeadlessPlatform p;
    AudioDevice& audio = p.Audio();
    ASSERT_TRUE(audio.Ready());
    ASSERT_TRUE(audio.CreateBuffer(0, {1, 22050}, std::vector<int16_t>(22050)));
    audio.Play(0, false);
    p.Sleep(500);
    // One mono second at 22050 Hz: 500 ms is 11025 frames, 22050 bytes; it stops at exactly 1000
    // ms but the buffer stays.
    EXPECT_EQ(audio.PlayPosition(0), 22050u);
    p.Sleep(499);
    EXPECT_TRUE(audio.IsPlaying(0));
    p.Sleep(1);
    EXPECT_FALSE(audio.IsPlaying(0));
    EXPECT_TRUE(audio.HasBuffer(0));

    p.Audio().SetPresent(false);
    EXPECT_FALSE(p.HasAudioDevice());
    EXPECT_FALSE(audio.CreateBuffer(1, {1, 22050}, std::vector<int16_t>(10)));
    EXPECT_FALSE(audio.HasBuffer(0));
}

}  // namespace
}  // namespace tavrin
