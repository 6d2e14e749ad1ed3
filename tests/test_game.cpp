/*
 * Builds a throwaway game for tests in a fresh temporary directory. Script, Entry, Picture and
 * Setting only collect archive members and settings in memory. Start writes them out and builds
 * the TForm1 with its event sink, hooking the sink into the platform before FormCreate runs. So
 * every Script, Entry, Picture and Setting call must come before Start. RunUntil and IdleRounds
 * then drive the engine against the fake platform's clock.
 */
#include "test_game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <numbers>

#include "core/resources/packed_picture.h"
#include "core/resources/script_codec.h"
#include "core/sound/wady_encoder.h"
#include "core/text/sjis.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

namespace tavrin::testing {
namespace fs = std::filesystem;

// The process id plus a per-process counter keeps each directory apart; remove_all clears any
// leftover with the same name.
TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("tavrin-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

// The error_code overload keeps a failed removal from throwing out of a destructor.
TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// ASSERT_TRUE in a void function only returns from this function; the calling test goes on, with
// the failure recorded.
void WriteBytes(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
}

TestGame::TestGame() : gameDir_(temp_.Path() / "game"), configDir_(temp_.Path() / "config") {
    fs::create_directories(gameDir_);
}

// Start gives the platform a raw pointer to sink_; clearing it in the destructor body runs before
// any member is destroyed.
TestGame::~TestGame() {
    platform_.SetEvents(nullptr);
}

// The script is encoded and its name converted with Sjis before storing. A failed encoding marks
// the test failed and stores an empty entry.
TestGame& TestGame::Script(std::string_view name, std::string_view utf8, ArchiveId archive) {
    auto encoded = EncodeScriptSource(utf8);
    EXPECT_TRUE(encoded) << encoded.error();
    return Entry(archive, Sjis(name), encoded ? *encoded : Bytes{});
}

TestGame& TestGame::Entry(ArchiveId archive, std::string_view name, Bytes data) {
    archives_[archive].push_back({std::string(name), std::move(data)});
    return *this;
}

TestGame& TestGame::Setting(std::string_view name, std::string_view value) {
    settings_.emplace_back(name, value);
    return *this;
}

// The game files are looked up in the game directory, while settings.ini lives in the config
// directory.
Paths TestGame::GamePaths() const {
    return Paths{gameDir_, gameDir_, configDir_ / "settings.ini", catalogDir_};
}

// One archive file is written per used ArchiveId. With no Setting calls no settings.ini is written
// at all, which is the case the default-settings startup test relies on.
void TestGame::Write() {
    for (const auto& [id, members] : archives_) {
        auto bytes = BuildArchive(ArchiveLayout(id), members);
        ASSERT_TRUE(bytes) << bytes.error();
        WriteBytes(gameDir_ / std::string(ArchiveFileName(id)),
                   std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }
    if (!settings_.empty()) {
        std::string ini = "[KESTRIA]\n";
        for (const auto& [name, value] : settings_) ini += name + "=" + value + "\n";
        WriteBytes(configDir_ / "settings.ini", ini);
    }
}

TestGame& TestGame::Picture(std::string_view name, const Surface& picture, ArchiveId archive) {
    // A quick encoding: tests build many pictures, and any valid entry serves them.
    auto packed = EncodePackedPicture(picture, PackOptions{false, true, 8});
    return Entry(archive, Sjis(name), packed ? std::move(*packed) : Bytes{});
}

TForm1& TestGame::Start() {
    Write();
    engine_ = std::make_unique<TForm1>(platform_, GamePaths());
    sink_ = std::make_unique<EngineEventSink>(*engine_);
    platform_.SetEvents(sink_.get());
    FormCreate(*engine_);
    return *engine_;
}

// Each pass either dispatches one queued event or runs one idle round, which lasts 30 ticks. The
// clock can therefore pass ms before the loop notices; closing also ends it.
void TestGame::RunUntil(uint32_t ms) {
    while (!platform_.Closed() && platform_.TickCount() < ms) {
        if (!platform_.DispatchOneEvent()) ApplicationIdle(*engine_);
    }
}

// Runs idle rounds only; queued events are not dispatched.
void TestGame::IdleRounds(int rounds) {
    for (int i = 0; i < rounds; ++i) ApplicationIdle(*engine_);
}

TestGame& TestGame::Input(std::vector<InputEvent> events) {
    platform_.SetInput(std::move(events));
    return *this;
}

// Reads settings.ini back as the engine left it.
SettingsStore TestGame::StoredSettings() const {
    SettingsStore store;
    store.Load(GamePaths().settingsFile);
    return store;
}

// A 440 Hz sine of amplitude 6000 at 8000 samples a second; 250 ms gives 8000 * 250 / 1000 = 2000
// samples.
Bytes TestVoice(uint32_t ms) {
    constexpr uint32_t kRate = 8000;
    std::vector<int16_t> s(size_t{kRate} * ms / 1000);
    for (size_t t = 0; t < s.size(); ++t) {
        s[t] = static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * 440 * t / kRate));
    }
    return *EncodeRampEntry(s, {1, kRate});
}

}  // namespace tavrin::testing
