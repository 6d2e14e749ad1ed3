// Sound as the other subsystems use it: clicks and keys that cut the voice, the system sounds of
// choices and the tool bar, the voice wait, music fed by the timer, and the close.
#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "play_fixture.h"
#include "screens/system.h"
#include "screens/toolbar.h"
#include "shell/input.h"
#include "shell/startup.h"
#include "sound/channels.h"
#include "core/sound/wady_encoder.h"

namespace tavrin::testing {
namespace {

constexpr uint32_t kVoiceRate = 8000;

Bytes Voice(uint32_t ms) {
    std::vector<int16_t> s(size_t{kVoiceRate} * ms / 1000);
    for (size_t t = 0; t < s.size(); ++t) {
        s[t] = static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * 440 * t / kVoiceRate));
    }
    return *EncodeRampEntry(s, {1, kVoiceRate});
}

// Runs the engine's own loop (events, timer ticks, idle rounds) while check holds, at most
// until the virtual clock reaches limit. Answers the time at which check stopped holding.
uint32_t RunWhile(TestGame& g, const std::function<bool()>& check, uint32_t limit) {
    HeadlessPlatform& p = g.Platform();
    while (check() && !p.Closed() && p.TickCount() < limit) {
        if (!p.DispatchOneEvent()) ApplicationIdle(g.Engine());
    }
    return p.TickCount();
}

// A game whose main script starts a long voice and then waits for the player.
struct VoiceGame {
    TestGame game;
    TForm1* e = nullptr;

    explicit VoiceGame(const std::string& main = "*voice v_long\n*sleep -1\n") {
        game.Script("main", main).Entry(ArchiveId::Wav1, "V_LONG", Voice(5000));
        e = &game.Start();
        RunWhile(
            game, [&] { return !VoicePlaying(*e); }, 1000);
    }
};

TEST(SoundLinks, AClickCutsTheVoiceWhenTheSettingThePageAndTheDebounceSaySo) {
    const struct {
        const char* what;
        int cvabort;
        int waitKind;
        int32_t debounce;
        MouseButton button;
        bool effect;
        bool cut;
    } cases[] = {
        {"left click at a page", 1, 1, 0, MouseButton::Left, false, true},
        {"setting off", 0, 1, 0, MouseButton::Left, false, false},
        {"a '~' page keeps its voice", 1, 4, 0, MouseButton::Left, false, false},
        {"a '+' page does not", 1, 5, 0, MouseButton::Left, false, true},
        {"while typing", 1, 0, 0, MouseButton::Left, false, true},
        {"two rounds after the last click", 1, 1, 2, MouseButton::Left, false, true},
        {"three rounds after the last click", 1, 1, 3, MouseButton::Left, false, false},
        {"right click", 1, 1, 0, MouseButton::Right, false, false},
        {"middle click", 1, 1, 0, MouseButton::Middle, false, false},
        {"during an effect", 1, 4, 9, MouseButton::Right, true, true},
        {"during an effect, setting off", 0, 1, 0, MouseButton::Left, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VoiceGame g;
        TForm1& e = *g.e;
        ASSERT_TRUE(VoicePlaying(e));
        e.settings.CVABORT = c.cvabort;
        e.modes.WaitKind = static_cast<WaitKindValue>(c.waitKind);
        e.frame.clickDebounce = c.debounce;
        e.modes.EffectRunning = c.effect;
        std::optional<HeldFlag::Scope> busy;
        if (c.effect) busy.emplace(e.modes.ModalBusy);
        PBMouseDown(e, c.button, 100, 100);
        EXPECT_EQ(VoicePlaying(e), !c.cut);
        EXPECT_EQ(g.game.Platform().Audio().HasBuffer(kVoiceChannel), !c.cut);
    }
}

TEST(SoundLinks, AClickFromTheInputScriptCutsTheVoiceThroughTheWholeEngine) {
    for (int cvabort : {0, 1}) {
        VoiceGame g;
        g.e->settings.CVABORT = cvabort;
        const uint32_t at = g.game.Platform().TickCount() + 100;
        InputEvent click;
        click.time = at;
        click.kind = InputEvent::Kind::Click;
        click.x = click.y = 300;
        g.game.Input({click});
        g.game.RunUntil(at + 200);
        EXPECT_EQ(VoicePlaying(*g.e), cvabort == 0) << "CVABORT " << cvabort;
    }
}

TEST(SoundLinks, ShiftCutsTheVoiceAsSkippingStarts) {
    VoiceGame g;
    g.e->settings.CVABORT = 0;  // the key cuts it whatever the click setting
    FormKeyDown(*g.e, Key::Shift);
    EXPECT_NE(g.e->modes.SkipState, 0);
    EXPECT_FALSE(VoicePlaying(*g.e));
}

TEST(SoundLinks, WaitForTheVoiceEndsOnTheFirstTimerTickAfterItsEnd) {
    TestGame game;
    game.Script("main", "*voice v_short\n*wait_v_end\n!V001=1\n")
        .Entry(ArchiveId::Wav1, "V_SHORT", Voice(700));
    TForm1& e = game.Start();
    RunWhile(
        game, [&] { return !VoicePlaying(e); }, 1000);
    ASSERT_TRUE(VoicePlaying(e));
    // Where the voice began, from how far the device has played it.
    const uint32_t played =
        game.Platform().Audio().PlayPosition(kVoiceChannel) / 2 * 1000 / kVoiceRate;
    const uint32_t voiceEnd = game.Platform().TickCount() - played + 700;

    bool waitedThroughout = true;
    const uint32_t cleared = RunWhile(
        game,
        [&] {
            const uint32_t now = game.Platform().TickCount();
            if (now < voiceEnd && (!e.frame.VoiceWait || e.vars.V[1] != 0)) {
                waitedThroughout = false;
            }
            return e.frame.VoiceWait;
        },
        5000);
    EXPECT_TRUE(waitedThroughout);
    EXPECT_GE(cleared, voiceEnd);
    // The next tick, delivered at the end of the idle round it fell into.
    EXPECT_LT(cleared, voiceEnd + kTimerPeriodMs + kIdleRoundMs);
    game.RunUntil(cleared + 100);
    EXPECT_EQ(e.vars.V[1], 1);
}

TEST(SoundLinks, AVoiceTagOnAHiddenLineHoldsTheScriptUntilTheVoiceEnds) {
    TestGame game;
    game.Script("main", "*sleep 90\nあ[voice v_short\n!V001=1\n")
        .Entry(ArchiveId::Wav1, "V_SHORT", Voice(700));
    TForm1& e = game.Start();
    game.RunUntil(40);
    e.frame.HiddenText = kTextHidden;  // a listed speaker's line in drama mode
    RunWhile(
        game, [&] { return !VoicePlaying(e); }, 1000);
    ASSERT_TRUE(VoicePlaying(e));
    EXPECT_EQ(e.frame.HiddenText, 2);
    EXPECT_TRUE(e.frame.VoiceWait);
    const uint32_t started = game.Platform().TickCount();
    const uint32_t cleared = RunWhile(
        game, [&] { return e.frame.VoiceWait; }, 5000);
    EXPECT_GE(cleared, started + 700 - kIdleRoundMs);
    EXPECT_EQ(e.vars.V[1], 0);
    game.RunUntil(cleared + 200);
    EXPECT_EQ(e.vars.V[1], 1);
}

// The step codec's music, decoded whole once and then from its loop start again and again:
// what the player must hear from the music channel however long the game runs.
std::vector<int16_t> ExpectedMusic(const Bytes& entry, uint32_t loopFrame, size_t frames) {
    const auto whole = DecodeStepEntry(entry);
    EXPECT_TRUE(whole);
    if (!whole) return {};
    std::vector<int16_t> out(whole->samples);
    while (out.size() < frames) {
        out.insert(out.end(), whole->samples.begin() + loopFrame, whole->samples.end());
    }
    out.resize(frames);
    return out;
}

TEST(SoundLinks, MusicFedByTheTimerLoopsWithoutAGapOrAWrongSample) {
    // At the device's own rate and full volume the mix is the decoded stream itself, so every
    // sample of forty seconds can be compared.
    constexpr uint32_t kRate = HeadlessAudio::kOutputRate;
    constexpr uint32_t kLoopFrame = kRate * 6 / 5;  // 1.2 s
    // No second of it sounds like another, so a stale or misplaced second shows.
    std::vector<int16_t> tone(size_t{kRate} * 53 / 10);
    for (size_t t = 0; t < tone.size(); ++t) {
        const double swell = 1000.0 + 4000.0 * static_cast<double>(t) / tone.size();
        tone[t] = static_cast<int16_t>(
            2000 + swell * std::cos(2 * std::numbers::pi * 331.7 * static_cast<double>(t) / kRate));
    }
    StepEncodeOptions options;
    options.loopStartFrame = kLoopFrame;
    const Bytes entry = *EncodeStepEntry(tone, {1, kRate}, options);

    TestGame game;
    game.Script("main", "*music 3\n*sleep -1\n")
        .Entry(ArchiveId::Bgm, "M03", entry)
        .Setting("Vol3", "0");
    TForm1& e = game.Start();
    HeadlessAudio& audio = game.Platform().Audio();
    audio.StartRecording();
    game.RunUntil(40000);
    ASSERT_TRUE(audio.IsPlaying(kMusicChannel));  // also mixes up to now
    EXPECT_EQ(e.vars.S[5], 3);

    const std::vector<int16_t>& out = audio.Recorded();
    const size_t frames = out.size() / 2;
    size_t first = 0;
    while (first < frames && out[2 * first] == 0) ++first;
    ASSERT_LT(first, frames / 10);
    const std::vector<int16_t> expected = ExpectedMusic(entry, kLoopFrame, frames - first);
    ASSERT_NE(expected.front(), 0);
    size_t wrong = frames;
    for (size_t f = first; f < frames && wrong == frames; ++f) {
        const int16_t want = expected[f - first];
        if (out[2 * f] != want || out[2 * f + 1] != want) wrong = f;
    }
    EXPECT_EQ(wrong, frames) << "first wrong sample at " << (wrong - first) * 1000 / kRate
                             << " ms of music";
    EXPECT_GT(frames - first, size_t{kRate} * 39);
}

TEST(SoundLinks, ReturningToTheTitleStopsTheMusicAsTrackZero) {
    TestGame game;
    game.Script("main", "*music 3\n*sleep -1\n")
        .Script("main2", "*sleep -1\n")
        .Entry(ArchiveId::Bgm, "M03",
               *EncodeStepEntry(std::vector<int16_t>(16000, 100), {1, kVoiceRate}, {}));
    TForm1& e = game.Start();
    game.RunUntil(200);
    AudioDevice& audio = game.Platform().Audio();
    ASSERT_TRUE(audio.IsPlaying(kMusicChannel));
    ReturnToTitle(e);
    EXPECT_FALSE(audio.HasBuffer(kMusicChannel));
    EXPECT_EQ(e.vars.S[3], 0);
    EXPECT_EQ(e.vars.S[5], 0);
    // The title's "music 3" plays the track again instead of taking it for the one playing.
    SelectMusic(e, 3);
    EXPECT_TRUE(audio.IsPlaying(kMusicChannel));
}

TEST(SoundLinks, SystemScreensPlayTheirSounds) {
    const struct {
        const char* what;
        const char* main;
        const char* sound;
        std::function<void(TForm1&)> act;
    } cases[] = {
        {"a choice appears", "*select\n{a\n{b\n}\n", "SSE02", [](TForm1&) {}},
        {"the settings button", "*sleep -1\n", "SSE07",
         [](TForm1& e) { ToolbarClick(e, "SpeedButton2"); }},
        {"the save button", "!S000=0\n*sleep -1\n", "SSE05",
         [](TForm1& e) {
             RefreshToolbar(e);
             ToolbarClick(e, "SpeedButton3");
         }},
        {"the load button", "!S000=0\n*sleep -1\n", "SSE06",
         [](TForm1& e) {
             RefreshToolbar(e);
             ToolbarClick(e, "SpeedButton4");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the expected sound exists, so a sound on the effect channel is that one.
        TestGame game;
        game.Script("main", c.main).Entry(ArchiveId::Se0, c.sound, Voice(2000));
        TForm1& e = game.Start();
        game.RunUntil(300);
        c.act(e);
        EXPECT_TRUE(game.Platform().Audio().IsPlaying(kEffectChannel));
    }
}

TEST(SoundLinks, TheReplayMenuItemsStopTheVoiceAndTheLoopingEffect) {
    for (const char* item : {"N1", "N2"}) {
        SCOPED_TRACE(item);
        TestGame game;
        game.Script("main", "*voice v_long\n*se amb\n*sleep -1\n")
            .Entry(ArchiveId::Wav1, "V_LONG", Voice(5000))
            .Entry(ArchiveId::Se2, "AMB", Voice(300));
        TForm1& e = game.Start();
        game.RunUntil(300);
        AudioDevice& audio = game.Platform().Audio();
        ASSERT_TRUE(audio.IsPlaying(kLoopChannel));
        ASSERT_TRUE(VoicePlaying(e));
        FindToolbarControl(e.toolbar, item)->visible = true;
        ToolbarClick(e, item);
        EXPECT_FALSE(VoicePlaying(e));
        EXPECT_FALSE(audio.HasBuffer(kLoopChannel));
        EXPECT_EQ(e.sound.LoopSoundName, "");
    }
}

TEST(SoundLinks, ClosingStopsTheMusicAndGivesEveryBufferBack) {
    TestGame game;
    game.Script("main", "*music 3\n*voice v_long\n*se amb\n*sleep -1\n")
        .Entry(ArchiveId::Wav1, "V_LONG", Voice(5000))
        .Entry(ArchiveId::Se2, "AMB", Voice(300))
        .Entry(ArchiveId::Bgm, "M03",
               *EncodeStepEntry(std::vector<int16_t>(16000, 100), {1, kVoiceRate}, {}));
    TForm1& e = game.Start();
    game.RunUntil(300);
    AudioDevice& audio = game.Platform().Audio();
    ASSERT_TRUE(audio.IsPlaying(kMusicChannel));
    ASSERT_TRUE(audio.IsPlaying(kLoopChannel));
    FormDestroy(e);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        EXPECT_FALSE(audio.HasBuffer(channel)) << channel;
    }
    EXPECT_EQ(e.sound.music.source, MusicSource::None);
    // Late calls on the way out find nothing to play.
    EXPECT_EQ(PlayByName(e, "V_LONG"), 0);
    EXPECT_FALSE(audio.HasBuffer(kVoiceChannel));
}

}  // namespace
}  // namespace tavrin::testing
