#include "core/settings/settings.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/resources/file_io.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

constexpr int kQuietestVolume = -10000;  // silence, in hundredths of a decibel
constexpr int kLoudestVolume = 0;
constexpr int kSmallestFontSize = 8;
constexpr int kLargestFontSize = 48;

int ReadInt(const SettingsStore& s, const char* name, int fallback) {
    return s.ReadInteger(kSettingsSection, name, fallback);
}

int ReadClamped(const SettingsStore& s, const char* name, int fallback, int lo, int hi) {
    return std::clamp(ReadInt(s, name, fallback), lo, hi);
}

int ReadVolume(const SettingsStore& s, const char* name, int fallback) {
    return ReadClamped(s, name, fallback, kQuietestVolume, kLoudestVolume);
}

}  // namespace

InstallationValues ReadInstallationValues(const SettingsStore& store,
                                          const std::string& currentDirSjis) {
    InstallationValues v;
    v.CDDir = store.ReadText(kSettingsSection, "CDDir", "NULL");
    v.GameDir = store.ReadText(kSettingsSection, "GameDir", currentDirSjis + "\\");
    v.CDDA_DRV = store.ReadText(kSettingsSection, "CDDA_DRV", "");
    if (v.CDDA_DRV.empty()) v.CDDA_DRV = v.CDDir.substr(0, 3);
    return v;
}

SettingsMirror ReadSettingsMirror(const SettingsStore& s, int screenWidth) {
    SettingsMirror m;
    m.Left = ReadInt(s, "Left", -1);
    m.Top = ReadInt(s, "Top", -1);
    m.BGM = ReadInt(s, "BGM", 0);
    m.Wave = ReadClamped(s, "Wave", 0, 0, 1);
    m.Delay = ReadInt(s, "Delay", 0);
    m.GMode = ReadClamped(s, "GMode", 0, 0, 1);
    m.SMode = ReadInt(s, "SMode", 0);
    if (m.SMode == 0 && screenWidth <= 600) m.SMode = 2;
    m.Clear = ReadInt(s, "Clear", 0);
    m.Seen = ReadInt(s, "Seen", 1);
    m.SkipMode = ReadClamped(s, "SkipMode", 0, 0, 2);
    m.WheelAdvance = ReadClamped(s, "WheelAdvance", 1, 0, 1);
    m.BreakonSelect = ReadInt(s, "BreakonSelect", 1);
    m.FontName = s.ReadText(kSettingsSection, "FontName", Sjis("ＭＳ 明朝"));
    if (m.FontName.empty()) m.FontName = Sjis("ＭＳ 明朝");
    m.DirectSoundGlobal = ReadInt(s, "DirectSoundGlobal", 0);
    m.WholeScale = ReadClamped(s, "WholeScale", 0, 0, 1);
    m.AnimQuality = ReadClamped(s, "AnimQuality", 0, 0, 1);
    m.CVABORT = ReadInt(s, "CVABORT", 1);
    m.TXWStyle = ReadClamped(s, "TXWStyle", 0, 0, 99);
    for (int i = 0; i < 5; ++i) {
        const std::string se = "SE" + std::to_string(i);
        const std::string lvl = "SE_LVL" + std::to_string(i);
        m.SE[static_cast<size_t>(i)] = ReadInt(s, se.c_str(), 1);
        m.SE_LVL[static_cast<size_t>(i)] = ReadInt(s, lvl.c_str(), 0);
    }
    m.Vol1 = ReadVolume(s, "Vol1", 0);
    m.Vol2 = ReadVolume(s, "Vol2", -800);
    m.Vol3 = ReadVolume(s, "Vol3", -1200);
    m.Vol4 = ReadVolume(s, "Vol4", -800);
    m.FONTAA = ReadClamped(s, "FONTAA", 0, 0, 1);
    m.FONTSIZE = ReadClamped(s, "FONTSIZE", 21, kSmallestFontSize, kLargestFontSize);
    m.FONTBOLD = ReadInt(s, "FONTBOLD", 0);
    m.PlayerName = s.ReadText(kSettingsSection, "PlayerName", Sjis("山田"));
    m.PlayerName2 = s.ReadText(kSettingsSection, "PlayerName2", Sjis("太郎"));
    for (int i = 0; i < 10; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "GV%02d", i);
        m.GV[static_cast<size_t>(i)] = ReadInt(s, name, 0);
    }
    m.TXBG_R = ReadClamped(s, "TXBG_R", 0, 0, 255);
    m.TXBG_G = ReadClamped(s, "TXBG_G", 0, 0, 255);
    m.TXBG_B = ReadClamped(s, "TXBG_B", 0, 0, 255);
    m.TXBG_A = ReadClamped(s, "TXBG_A", 90, 0, 255);
    return m;
}

SettingsStore& SettingsFile::Open() {
    if (!store_) {
        RemoveStaleTemporaries(file_);
        store_.emplace();
        const ReadError why = store_->Load(file_);
        if (why != ReadError::None && why != ReadError::Missing) {
            keepFile_ = true;
            const std::string reason = why == ReadError::TooLarge
                                           ? "it is larger than " +
                                                 std::to_string(SettingsStore::kFileLimit >> 20) +
                                                 " MiB"
                                       : why == ReadError::NotAFile ? "it is not a file"
                                                                    : "it cannot be read";
            std::fprintf(stderr,
                         "tavrin: the settings in %s are not used (%s): the game starts with the "
                         "defaults and leaves the file as it is\n",
                         file_.c_str(), reason.c_str());
        }
    }
    return *store_;
}

bool SettingsFile::Write(const SettingsStore& store) {
    if (!store_ || &*store_ != &store) store_ = store;
    if (keepFile_) return true;
    if (store_->Save(file_)) return true;
    if (!failureTold_) {
        failureTold_ = true;
        std::fprintf(stderr,
                     "tavrin: cannot write the settings to %s; changes from now on last only "
                     "until the game ends (is the folder writable, is the disk full?)\n",
                     file_.c_str());
    }
    return false;
}

}  // namespace tavrin
