#pragma once

// A small game built inside a test: scripts written as UTF-8 text, other entries as bytes,
// packed into archives in a temporary folder, and an engine on the headless platform to run it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/graphics/surface.h"
#include "core/resources/archive.h"
#include "core/settings/settings_store.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"
#include "shell/engine.h"
#include "shell/events.h"

namespace tavrin::testing {

// A fresh temporary folder, removed with its contents at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class TestGame {
  public:
    TestGame();
    ~TestGame();

    // A script from UTF-8 source, stored in qz_data.tvn (or another script archive).
    TestGame& Script(std::string_view name, std::string_view utf8,
                     ArchiveId archive = ArchiveId::Data);
    // Any entry, stored as given.
    TestGame& Entry(ArchiveId archive, std::string_view name, Bytes data);
    // A picture, stored as a packed picture entry (qz_gra.tvn unless another archive is named).
    TestGame& Picture(std::string_view name, const Surface& picture,
                      ArchiveId archive = ArchiveId::Gra);
    // A settings value written before start ("KESTRIA" section).
    TestGame& Setting(std::string_view name, std::string_view value);
    // The folder of the interface catalogs the engine reads (none by default).
    TestGame& Catalogs(std::filesystem::path dir) {
        catalogDir_ = std::move(dir);
        return *this;
    }

    // Writes the archives and the settings file.
    void Write();
    // Writes the game, creates the engine and runs its start-up (FormCreate).
    TForm1& Start();
    // Runs the main loop until the virtual clock reaches ms or the window closes.
    void RunUntil(uint32_t ms);
    // Runs idle rounds only (no timer ticks, no events), to count rounds exactly.
    void IdleRounds(int rounds);
    // Input events (and message-box answers) at their virtual times.
    TestGame& Input(std::vector<InputEvent> events);
    // The settings file as the engine left it.
    SettingsStore StoredSettings() const;

    TForm1& Engine() { return *engine_; }
    HeadlessPlatform& Platform() { return platform_; }
    const std::filesystem::path& GameDir() const { return gameDir_; }
    const std::filesystem::path& ConfigDir() const { return configDir_; }
    Paths GamePaths() const;

  private:
    TempDir temp_;
    std::filesystem::path gameDir_;
    std::filesystem::path configDir_;
    std::filesystem::path catalogDir_;
    std::map<ArchiveId, std::vector<ArchiveMember>> archives_;
    std::vector<std::pair<std::string, std::string>> settings_;
    HeadlessPlatform platform_;
    std::unique_ptr<TForm1> engine_;
    std::unique_ptr<EngineEventSink> sink_;
};

// A WADY voice entry: a 440 Hz tone of the given length.
Bytes TestVoice(uint32_t ms);

// Writes bytes to a file, creating its folder; fails the test on error.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tavrin::testing
