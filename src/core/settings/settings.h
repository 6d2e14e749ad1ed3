#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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
    // The language of the engine's own interface ("en", "pt_BR"); empty: the translation
    // patch's language, else the texts as the program writes them.
    std::string Language;
    std::array<int32_t, 10> GV{};
    int TXBG_R = 0;
    int TXBG_G = 0;
    int TXBG_B = 0;
    int TXBG_A = 90;
    int WheelAdvance = 1;  // the wheel turned towards the player at a click wait reads on
};

// What must follow when the settings dialog changes a value, besides storing it.
enum class SettingEffect : uint8_t {
    None,
    Volumes,       // the channels' volumes are set again
    Font,          // the message font is made again
    Music,         // the music setting is switched (the track goes on or off)
    WindowColour,  // the message window's background is made again
    Scaling,       // the window's scaling rule changes
};

// One row per integer setting: its key in the store, its default, the range the engine uses
// (values outside are clamped when read), its place in SettingsMirror, and the settings
// dialog's control that writes it. The store's reader, the dialog and the state dump all go by
// these rows.
struct SettingRow {
    std::string_view key;
    int fallback = 0;
    int low = 0;
    int high = 0;
    int& (*field)(SettingsMirror&) = nullptr;  // nothing: kept in the store only
    std::string_view control;                  // the dialog's control, if any
    SettingEffect effect = SettingEffect::None;
    // The engine takes the dialog's new value when the dialog closes, not at once.
    bool appliedAfterDialog = false;
};

// The same for the text settings (Shift-JIS values; the defaults are written in UTF-8).
struct TextSettingRow {
    std::string_view key;
    std::string_view fallbackUtf8;
    std::string& (*field)(SettingsMirror&) = nullptr;
    std::string_view control;
    SettingEffect effect = SettingEffect::None;
};

std::span<const SettingRow> SettingRows();
std::span<const TextSettingRow> TextSettingRows();

// The row of a key or of a dialog control (names compared as the store compares them).
const SettingRow* FindSettingRow(std::string_view key);
const SettingRow* SettingRowForControl(std::string_view control);
const TextSettingRow* TextSettingRowForControl(std::string_view control);

// A value as the engine uses it: the stored one, or the default, clamped to the row's range.
int ReadSetting(const SettingsStore& store, const SettingRow& row);
std::string ReadTextSetting(const SettingsStore& store, const TextSettingRow& row);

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
