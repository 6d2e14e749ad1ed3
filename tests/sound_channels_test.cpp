/*
 * These tests drive the sound channels and the music stream on the headless audio device, using
 * the platform's virtual clock. Tone builds an 8000 Hz sine wave, and Voice and Music encode it
 * with the ramp and step codecs. SoundGame registers entries across several archives, sets whether
 * a device is present, starts the game and only then calls SoundStart on the form that Start
 * returns. Most tests call the play, stop, volume and music functions and read the results from
 * the device and from TForm1 fields. The last test feeds WadyMusicStream by hand and compares its
 * output with the decoded entry repeated from its loop start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sound/channels.h"
#include "core/sound/wady_encoder.h"
#include "core/sound/wady_stream.h"
#include "test_game.h"

namespace tavrin {
namespace {

using testing::TestGame;

// Samples per second for every generated tone; a duration of ms milliseconds becomes kRate * ms /
// 1000 samples, so 500 ms gives 4000.
constexpr uint32_t kRate = 8000;

std::vector<int16_t> Tone(uint32_t ms, double hz = 440) {
    // The product is formed in size_t before the division, so 2000 ms gives exactly 16000 samples.
    std::vector<int16_t> s(size_t{kRate} * ms / 1000);
    for (size_t t = 0; t < s.size(); ++t) {
        // An amplitude of 6000 keeps every sample well inside the int16 range, and t / kRate is
        // the time in seconds.
        s[t] = static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * hz * t / kRate));
    }
    return s;
}

Bytes Voice(uint32_t ms) {
    // The entry is mono at kRate; the dereference relies on the encoder succeeding for these
    // tones.
    return *EncodeRampEntry(Tone(ms), {1, kRate});
}

Bytes Music(uint32_t ms, uint32_t loopFrame) {
    StepEncodeOptions o;
    o.loopStartFrame = loopFrame;
    // The loop start is a frame count, so Music(1500, 4000) repeats from half a second into a 1.5
    // s track.
    return *EncodeStepEntry(Tone(ms, 220), {1, kRate}, o);
}

// A game with voices, effects, a loop and music; sound started as the main script starts it.
struct SoundGame {
    TestGame game;
    TForm1* e = nullptr;

    explicit SoundGame(bool device = true) {
        // V_SHORT sits in both Wav1 and Wav2 with different lengths, so the tests can tell which
        // archive won by when the voice ends.
        game.Script("main", "*end\n")
            .Entry(ArchiveId::Wav1, "V_LONG", Voice(2000))
            .Entry(ArchiveId::Wav2, "V_SHORT", Voice(500))
            .Entry(ArchiveId::Wav1, "V_SHORT", Voice(3000))  // shadowed by archive 2
            .Entry(ArchiveId::Se0, "SE_A", Voice(300))
            .Entry(ArchiveId::Se1, "NOTWADY", Bytes(100, 7))
            .Entry(ArchiveId::Se2, "AMBIENT", Voice(400))
            .Entry(ArchiveId::Bgm, "M03", Music(1500, 4000))
            .Entry(ArchiveId::Bgm, "M04", Music(6000, 0));
        // Presence is set before Start and SoundStart, so sound starts with or without a device as
        // the case asks.
        game.Platform().Audio().SetPresent(device);
        e = &game.Start();
        SoundStart(*e);
    }
    AudioDevice& Audio() { return game.Platform().Audio(); }
    // This advances the virtual clock, which lets buffers play without real time passing.
    void Wait(uint32_t ms) { game.Platform().Sleep(ms); }
};

TEST(SoundChannels, VoicesEffectsAndLoopsKeepToTheirChannels) {
    SoundGame g;
    TForm1& e = *g.e;
    // A voice replaces a voice: the short one (from the later archive) ends first.
    EXPECT_EQ(PlayByName(e, "v_long"), 0);
    EXPECT_EQ(PlayByName(e, "V_SHORT"), 0);
    // The 500 ms voice is still playing at 499 ms and stops at 500 ms, which shows Wav2's entry
    // was used and not the 3000 ms one in Wav1.
    g.Wait(499);
    EXPECT_TRUE(VoicePlaying(e));
    g.Wait(1);
    EXPECT_FALSE(VoicePlaying(e));

    // An effect never interrupts a voice.
    PlayByName(e, "V_LONG");
    PlayEffect(e, "se_a");
    EXPECT_TRUE(VoicePlaying(e));
    EXPECT_TRUE(g.Audio().IsPlaying(kEffectChannel));
    // No time has passed since the effect started, so its position is still 0.
    EXPECT_EQ(g.Audio().PlayPosition(kEffectChannel), 0u);

    // Archive 2 loops until "seoff" and is remembered for saves.
    PlayEffect(e, "ambient");
    // The recorded name is upper case even though the request was lowercase.
    EXPECT_EQ(e.sound.LoopSoundName, "AMBIENT");
    // Ten seconds is far beyond the 400 ms entry, so a loop channel that is still playing has
    // looped, while the 300 ms effect has ended.
    g.Wait(10000);
    EXPECT_TRUE(g.Audio().IsPlaying(kLoopChannel));
    EXPECT_FALSE(g.Audio().IsPlaying(kEffectChannel));
    StopLoopSound(e);
    EXPECT_FALSE(g.Audio().HasBuffer(kLoopChannel));
    EXPECT_EQ(e.sound.LoopSoundName, "");

    // Names no archive holds and entries that are not sound play nothing.
    EXPECT_EQ(PlayByName(e, "NOWHERE"), 1);
    // NOTWADY exists but is not sound: the answer is 0 as for a found name, yet nothing plays.
    EXPECT_EQ(PlayByName(e, "NOTWADY"), 0);
    EXPECT_FALSE(g.Audio().HasBuffer(kEffectChannel) && g.Audio().IsPlaying(kEffectChannel));

    // Volumes: the voice at "Vol1", effects at "Vol2"; the dialog's changes apply at once.
    PlayByName(e, "V_LONG");
    PlayEffect(e, "SE_A");
    auto& device = g.game.Platform().Audio();
    EXPECT_EQ(device.BufferVolume(kVoiceChannel), 0);
    // 0 and -800 are the volumes the test game's settings start with.
    EXPECT_EQ(device.BufferVolume(kEffectChannel), -800);
    e.settings.Vol2 = -2500;
    // The new setting reaches the live effect buffer without restarting it.
    ApplyVolumes(e);
    EXPECT_EQ(device.BufferVolume(kEffectChannel), -2500);
}

TEST(SoundChannels, VoiceSettingAndSkippingSilenceVoicesButNotEffects) {
    // The voice plays only with Wave at 0 and no skipping; the effect plays in every case.
    const struct {
        const char* what;
        int wave;
        int skip;
        bool voice;
    } cases[] = {{"voices on", 0, 0, true}, {"Wave 1", 1, 0, false}, {"skipping", 0, 1, false}};
    for (const auto& c : cases) {
        SoundGame g;
        TForm1& e = *g.e;
        e.settings.Wave = c.wave;
        e.modes.SkipState = static_cast<SkipStateValue>(c.skip);
        SystemSoundPlay(e, "V_LONG");
        PlayEffect(e, "SE_A");
        EXPECT_EQ(VoicePlaying(e), c.voice) << c.what;
        EXPECT_TRUE(g.Audio().IsPlaying(kEffectChannel)) << c.what;
    }
}

TEST(SoundChannels, EffectCategories) {
    SettingsMirror s;
    s.SE[2] = 0;
    s.SE_LVL[2] = 1;
    const struct {
        const char* name;
        const char* played;  // nullptr: nothing
    } cases[] = {
        {"SEH2_DOOR", nullptr},
        {"SEH1_DOOR", "SEH1_DOOR"},
        {"SEH4_ABC3_1", "SEH4_ABC3_2"},
        {"SEH4_ABC1_1", "SEH4_ABC1_1"},
        {"SEH4_ABC3", "SEH4_ABC3"},
        {"SEX2_DOOR", "SEX2_DOOR"},
        {"SEH", "SEH"},
        {"SEH9_X", "SEH9_X"},
    };
    for (const auto& c : cases) {
        // nullopt means the category setting silences the effect; otherwise the answer is the name
        // to play, which can differ in its last part, as SEH4_ABC3_1 becoming SEH4_ABC3_2 shows.
        const auto played = EffectNameAfterCategories(s, c.name);
        if (c.played) {
            ASSERT_TRUE(played) << c.name;
            EXPECT_EQ(*played, c.played);
        } else {
            EXPECT_FALSE(played) << c.name;
        }
    }
}

TEST(SoundChannels, WaitForTheVoiceEndsOnTheFirstTickAfterIt) {
    // Both runs check that the voice wait only holds when a device can play the voice.
    for (bool device : {true, false}) {
        TestGame game;
        game.Script("main", "*voice v_short\n*wait_v_end\n*se se_a\n")
            .Entry(ArchiveId::Wav1, "V_SHORT", Voice(500))
            .Entry(ArchiveId::Se0, "SE_A", Voice(300));
        game.Platform().Audio().SetPresent(device);
        TForm1& e = game.Start();
        // At 400 ms the 500 ms voice has not ended, so with a device the script is still waiting.
        game.RunUntil(400);
        EXPECT_EQ(e.frame.VoiceWait, device);
        EXPECT_EQ(VoicePlaying(e), device);
        EXPECT_EQ(e.text.log.Line(0), "@v_short");
        game.RunUntil(800);
        EXPECT_FALSE(e.frame.VoiceWait);
        // By 800 ms the wait is over and the script has reached "*se", which fills the effect
        // buffer only when a device exists.
        EXPECT_EQ(game.Platform().Audio().HasBuffer(kEffectChannel), device);
    }
}

TEST(SoundChannels, AClickCutsTheVoiceWhenTheSettingSaysSo) {
    SoundGame g;
    TForm1& e = *g.e;
    SystemSoundPlay(e, "V_LONG");
    // CVABORT at 0 leaves the voice alone after a click; at 1 the click stops it.
    e.settings.CVABORT = 0;
    ClickCutsVoice(e);
    EXPECT_TRUE(VoicePlaying(e));
    e.settings.CVABORT = 1;
    ClickCutsVoice(e);
    EXPECT_FALSE(VoicePlaying(e));
}

TEST(Music, SelectFadeAndStop) {
    SoundGame g;
    TForm1& e = *g.e;
    AudioDevice& audio = g.Audio();
    // Both S[3] and S[5] record the track that was chosen.
    SelectMusic(e, 4);
    EXPECT_TRUE(audio.IsPlaying(kMusicChannel));
    EXPECT_EQ(e.vars.S[3], 4);
    EXPECT_EQ(e.vars.S[5], 4);
    g.Wait(1500);
    // Choosing the playing track again does not restart it, so its position stays past 0 after the
    // wait.
    SelectMusic(e, 4);  // the same track goes on
    EXPECT_GT(audio.PlayPosition(kMusicChannel), 0u);
    SelectMusic(e, 0);
    EXPECT_FALSE(audio.HasBuffer(kMusicChannel));

    // -50 from "Vol3" -1200: the 37th tick passes -3000 and stops.
    SelectMusic(e, 4);
    SelectMusic(e, -50);
    // S[5] is cleared as the fade begins, while the music still sounds.
    EXPECT_EQ(e.vars.S[5], 0);
    for (int tick = 1; tick <= 36; ++tick) RefillMusic(e);
    EXPECT_TRUE(audio.IsPlaying(kMusicChannel));
    // -1200 lowered by 50 on each of 36 ticks is exactly -3000, which is not yet past the limit.
    EXPECT_EQ(g.game.Platform().Audio().BufferVolume(kMusicChannel), -3000);
    RefillMusic(e);
    EXPECT_FALSE(audio.HasBuffer(kMusicChannel));

    // A track without an entry changes nothing but the record.
    SelectMusic(e, 3);
    // Track 7 has no entry, so M03 keeps playing while S[5] still records 7.
    SelectMusic(e, 7);
    EXPECT_TRUE(audio.IsPlaying(kMusicChannel));
    EXPECT_EQ(e.vars.S[5], 7);
}

TEST(Music, MusicSettingRecordsTheTrackAndRestartsItWhenSwitchedOn) {
    SoundGame g;
    TForm1& e = *g.e;
    // A BGM value of 1 switches music off: the choice is recorded in S[3] but nothing plays and
    // S[5] stays 0.
    e.settings.BGM = 1;
    SelectMusic(e, 3);
    EXPECT_FALSE(g.Audio().HasBuffer(kMusicChannel));
    EXPECT_EQ(e.vars.S[3], 3);
    EXPECT_EQ(e.vars.S[5], 0);
    // Switching music on starts the track recorded in S[3]; switching it off again keeps that
    // record.
    ChangeMusicSetting(e, 0);
    EXPECT_TRUE(g.Audio().IsPlaying(kMusicChannel));
    EXPECT_EQ(e.vars.S[5], 3);
    ChangeMusicSetting(e, 1);
    EXPECT_FALSE(g.Audio().HasBuffer(kMusicChannel));
    EXPECT_EQ(e.vars.S[3], 3);
}

TEST(Music, RefillsEachPlayedSecondAndKeepsPlaying) {
    SoundGame g;
    TForm1& e = *g.e;
    SelectMusic(e, 3);                        // 1.5 s of data, shorter than the buffer
    // 200 ticks of 55 ms come to 11 s, so the 1.5 s track must loop several times.
    for (int tick = 0; tick < 200; ++tick) {  // 11 s of timer ticks
        g.Wait(55);
        RefillMusic(e);
    }
    EXPECT_TRUE(g.Audio().IsPlaying(kMusicChannel));
    // 2 bytes per mono 16-bit frame at 8000 Hz gives 16000 bytes per second, so the position
    // divided by this is the number of whole seconds played, which the next refill must match.
    const uint32_t segment = kRate * 2;
    EXPECT_EQ(e.sound.music.nextSegment,
              static_cast<int>(g.Audio().PlayPosition(kMusicChannel) / segment));
}

// The stream itself: what it produces is the entry decoded once, then again and again from
// its loop start, however short the data or the loop region.
TEST(Music, StreamRepeatsFromTheLoopStart) {
    const struct {
        const char* what;
        uint32_t ms;
        uint32_t loopFrame;
        uint32_t expectedLoop;  // where repeats resume
    } cases[] = {
        {"long loop", 3000, 8000, 8000},
        {"data shorter than the buffer", 1500, 4000, 4000},
        {"loop shorter than half a second", 1000, 7000, 7000},
        {"no loop start: from the beginning", 700, 0, 0},
    };
    for (const auto& c : cases) {
        // Every entry is decoded whole once so its samples can be compared with the stream's
        // output.
        const Bytes entry = Music(c.ms, c.loopFrame);
        const auto whole = DecodeStepEntry(entry);
        ASSERT_TRUE(whole);
        // The entry placed after some other bytes, as in an archive.
        Bytes file(100 + entry.size(), 0xEE);
        std::copy(entry.begin(), entry.end(), file.begin() + 100);
        // The entry starts 100 bytes into a file padded with 0xEE; the stream gets the entry
        // bytes, their offset and the file size, and reads through the reader below.
        auto stream = WadyMusicStream::Open(ByteSpan(file).subspan(100), 100, file.size());
        ASSERT_TRUE(stream) << c.what;
        const SourceReader read = [&](uint64_t offset, std::span<uint8_t> out) {
            // Reads are clamped to the end of the file.
            const size_t n = std::min<size_t>(out.size(), file.size() - offset);
            std::copy_n(file.begin() + static_cast<ptrdiff_t>(offset), n, out.begin());
            return n;
        };
        // Six seconds are pulled out in one-second Decode calls of 8000 samples each.
        std::vector<int16_t> produced(kRate * 6);
        for (size_t at = 0; at < produced.size(); at += kRate) {
            stream->Decode(read, std::span(produced).subspan(at, kRate));
        }
        std::vector<int16_t> expected(whole->samples);
        // For example, a 1500 ms entry has 12000 samples; with its loop at 4000, each repeat
        // appends samples 4000 to 11999.
        while (expected.size() < produced.size()) {
            expected.insert(expected.end(), whole->samples.begin() + c.expectedLoop,
                            whole->samples.end());
        }
        expected.resize(produced.size());
        EXPECT_EQ(produced, expected) << c.what;
    }
    // Refused: no data, and formats beyond the work buffers.
    Bytes empty = Music(0, 0);
    EXPECT_FALSE(WadyMusicStream::Open(empty, 0, empty.size()));
    // Stereo at 48000 Hz is refused, as is an entry with no samples.
    Bytes fast = *EncodeStepEntry(Tone(100), {2, 48000});
    EXPECT_FALSE(WadyMusicStream::Open(fast, 0, fast.size()));
}

}  // namespace
}  // namespace tavrin
