#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/settings/settings_store.h"

namespace tavrin {

inline constexpr char kSettingsSection[] = "KESTRIA";
// The framed window's client size at the end of the last run.
inline constexpr char kWindowWidthName[] = "WindowWidth";
inline constexpr char kWindowHeightName[] = "WindowHeight";

// Every value the engine reads from the settings store at start, already clamped to the range
// the engine can use. Texts are Shift-JIS.
struct SettingsMirror {
    std::string CDDir;
    std::string GameDir;
    std::string CDDA_DRV;
    int Left = -1;  // -1: centred
    int Top = -1;
    int BGM = 0;
    int Wave = 0;
    int Delay = 0;
    int GMode = 0;
    int SMode = 0;
    int Clear = 0;
    int Seen = 1;
    int SkipMode = 0;
    int BreakonSelect = 1;
    std::string FontName;
    int DirectSoundGlobal = 0;
    int WholeScale = 0;  // the game screen enlarged by whole factors only
    int AnimQuality = 0;
    int CVABORT = 1;
    int TXWStyle = 0;
    std::array<int, 5> SE{1, 1, 1, 1, 1};
    std::array<int, 5> SE_LVL{};
    int Vol1 = 0;
    int Vol2 = -800;
    int Vol3 = -1200;
    int Vol4 = -800;
    int FONTAA = 0;
    int FONTSIZE = 21;
    int FONTBOLD = 0;
    std::string PlayerName;
    std::string PlayerName2;
    std::array<int32_t, 10> GV{};
    int TXBG_R = 0;
    int TXBG_G = 0;
    int TXBG_B = 0;
    int TXBG_A = 90;
    int WheelAdvance = 1;  // the wheel turned towards the player at a click wait reads on
};

// The three installation values read first at start-up.
struct InstallationValues {
    std::string CDDir;
    std::string GameDir;
    std::string CDDA_DRV;
};

InstallationValues ReadInstallationValues(const SettingsStore& store,
                                          const std::string& currentDirSjis);

// Reads the player's preferences at start. screenWidth decides the "SMode" rule.
SettingsMirror ReadSettingsMirror(const SettingsStore& store, int screenWidth);

// The settings file: read once, at the first Open, and kept in memory; every write batch writes
// the values it changed into the file, atomically.
class SettingsFile {
  public:
    explicit SettingsFile(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& Path() const { return file_; }
    // The store. The first call reads the file, after clearing away the temporaries of writes
    // that a killed process left behind; later calls give the same store. A file that cannot be
    // read (too large, not a file, not readable) is told on stderr and the defaults are used;
    // that file is then never written over, so nothing the player had in it is lost.
    SettingsStore& Open();
    // Writes what changed in the store since the last write (what a failed write did not write
    // stays pending). A store other than Open's takes its place first. The first failure of a
    // run is told on stderr when it happens (later ones would only repeat it). While the file
    // is kept as it is (see Open), changes last until the game ends.
    bool Write(const SettingsStore& store);

  private:
    std::filesystem::path file_;
    std::optional<SettingsStore> store_;
    bool failureTold_ = false;
    bool keepFile_ = false;  // the file could not be read: it is left as it is
};

}  // namespace tavrin
