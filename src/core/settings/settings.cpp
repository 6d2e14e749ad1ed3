/*
 * Describes every integer and text setting once, as constexpr rows that give the key, the default,
 * the clamp range, the mirror field and the dialog control, and reads the store through those
 * rows. ReadSettingsMirror walks the rows to fill a SettingsMirror, and the dialog looks rows up
 * by control name. SettingsFile owns one in-memory SettingsStore: Open loads it the first time it
 * is called, and Write saves pending changes unless the file could not be read, in which case the
 * file is never written over.
 */
#include "core/settings/settings.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "core/resources/file_io.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

// Volumes are clamped to -10000..0, so a stored -20000 reads as -10000 and a stored 5 reads as 0.
constexpr int kQuietestVolume = -10000;  // silence, in hundredths of a decibel
constexpr int kLoudestVolume = 0;
constexpr int kSmallestFontSize = 8;
constexpr int kLargestFontSize = 48;
constexpr int kLastWindowStyle = 99;
// kAnyLow..kAny spans every int, so clamping a row that has this range never changes its value.
constexpr int kAny = std::numeric_limits<int>::max();
constexpr int kAnyLow = std::numeric_limits<int>::min();
// A screen this narrow or narrower starts without a window frame unless told otherwise.
constexpr int kNarrowScreen = 600;

using E = SettingEffect;
using M = SettingsMirror;

// Each accessor template turns a member or an array element into a plain function pointer, so that
// a row can name its mirror field inside a constexpr table.
template <int M::*Field>
int& Member(M& m) {
    return m.*Field;
}
template <size_t I>
int& SoundCategory(M& m) {
    return m.SE[I];
}
template <size_t I>
int& SoundLevel(M& m) {
    return m.SE_LVL[I];
}
template <size_t I>
int& Global(M& m) {
    return m.GV[I];
}
template <std::string M::*Field>
std::string& TextMember(M& m) {
    return m.*Field;
}

// Every integer setting the engine reads, in the order of the store's documentation.
constexpr SettingRow Row(std::string_view key, int fallback, int low, int high, int& (*field)(M&)) {
    return {key, fallback, low, high, field, {}, E::None, false};
}
// A setting the settings dialog shows in `control`.
constexpr SettingRow Shown(std::string_view key, int fallback, int low, int high, int& (*field)(M&),
                           std::string_view control, E effect = E::None,
                           bool appliedAfterDialog = false) {
    return {key, fallback, low, high, field, control, effect, appliedAfterDialog};
}

// Rows are read in table order, and FindSettingRow returns the first row whose key matches, so a
// later row with the same key would never be found by key.
constexpr SettingRow kRows[] = {
    Row("Left", -1, kAnyLow, kAny, &Member<&M::Left>),
    Row("Top", -1, kAnyLow, kAny, &Member<&M::Top>),
    Shown("BGM", 0, kAnyLow, kAny, &Member<&M::BGM>, "RadioGroup1", E::Music, true),
    Shown("Wave", 0, 0, 1, &Member<&M::Wave>, "RadioGroup2", E::None, true),
    Shown("Delay", 0, kAnyLow, kAny, &Member<&M::Delay>, "RadioGroup5", E::None, true),
    Shown("GMode", 0, 0, 1, &Member<&M::GMode>, "RadioGroup4", E::None, true),
    Shown("SMode", 0, kAnyLow, kAny, &Member<&M::SMode>, "RadioGroup6", E::None, true),
    Row("Clear", 0, kAnyLow, kAny, &Member<&M::Clear>),
    Shown("Seen", 1, kAnyLow, kAny, &Member<&M::Seen>, "CheckBox1"),
    Row("SkipMode", 0, 0, 2, &Member<&M::SkipMode>),
    Shown("BreakonSelect", 1, kAnyLow, kAny, &Member<&M::BreakonSelect>, "CheckBox2"),
    Shown("DirectSoundGlobal", 0, kAnyLow, kAny, &Member<&M::DirectSoundGlobal>, "CheckBox8"),
    Shown("WholeScale", 0, 0, 1, &Member<&M::WholeScale>, "CheckBox9", E::Scaling),
    Shown("AnimQuality", 0, 0, 1, &Member<&M::AnimQuality>, "RadioGroup3"),
    Shown("CVABORT", 1, kAnyLow, kAny, &Member<&M::CVABORT>, "CheckBox7"),
    Row("TXWStyle", 0, 0, kLastWindowStyle, &Member<&M::TXWStyle>),
    Row("SE0", 1, kAnyLow, kAny, &SoundCategory<0>),
    Row("SE1", 1, kAnyLow, kAny, &SoundCategory<1>),
    Row("SE2", 1, kAnyLow, kAny, &SoundCategory<2>),
    Row("SE3", 1, kAnyLow, kAny, &SoundCategory<3>),
    Row("SE4", 1, kAnyLow, kAny, &SoundCategory<4>),
    Row("SE_LVL0", 0, kAnyLow, kAny, &SoundLevel<0>),
    Row("SE_LVL1", 0, kAnyLow, kAny, &SoundLevel<1>),
    Row("SE_LVL2", 0, kAnyLow, kAny, &SoundLevel<2>),
    Row("SE_LVL3", 0, kAnyLow, kAny, &SoundLevel<3>),
    Row("SE_LVL4", 0, kAnyLow, kAny, &SoundLevel<4>),
    Shown("Vol1", 0, kQuietestVolume, kLoudestVolume, &Member<&M::Vol1>, "TrackBar2", E::Volumes),
    Shown("Vol2", -800, kQuietestVolume, kLoudestVolume, &Member<&M::Vol2>, "TrackBar3",
          E::Volumes),
    Shown("Vol3", -1200, kQuietestVolume, kLoudestVolume, &Member<&M::Vol3>, "TrackBar4",
          E::Volumes),
    Shown("Vol4", -800, kQuietestVolume, kLoudestVolume, &Member<&M::Vol4>, "TrackBar9",
          E::Volumes),
    Shown("FONTAA", 0, 0, 1, &Member<&M::FONTAA>, "RadioGroup8", E::Font),
    Shown("FONTSIZE", 21, kSmallestFontSize, kLargestFontSize, &Member<&M::FONTSIZE>, "CSpinEdit1",
          E::Font),
    Shown("FONTBOLD", 0, kAnyLow, kAny, &Member<&M::FONTBOLD>, "CheckBox5", E::Font),
    Row("GV00", 0, kAnyLow, kAny, &Global<0>),
    Row("GV01", 0, kAnyLow, kAny, &Global<1>),
    Row("GV02", 0, kAnyLow, kAny, &Global<2>),
    Row("GV03", 0, kAnyLow, kAny, &Global<3>),
    Row("GV04", 0, kAnyLow, kAny, &Global<4>),
    Row("GV05", 0, kAnyLow, kAny, &Global<5>),
    Row("GV06", 0, kAnyLow, kAny, &Global<6>),
    Row("GV07", 0, kAnyLow, kAny, &Global<7>),
    Row("GV08", 0, kAnyLow, kAny, &Global<8>),
    Row("GV09", 0, kAnyLow, kAny, &Global<9>),
    Shown("TXBG_R", 0, 0, 255, &Member<&M::TXBG_R>, "TrackBar5", E::WindowColour),
    Shown("TXBG_G", 0, 0, 255, &Member<&M::TXBG_G>, "TrackBar6", E::WindowColour),
    Shown("TXBG_B", 0, 0, 255, &Member<&M::TXBG_B>, "TrackBar7", E::WindowColour),
    Shown("TXBG_A", 90, 0, 255, &Member<&M::TXBG_A>, "TrackBar8", E::WindowColour),
    Row("WheelAdvance", 1, 0, 1, &Member<&M::WheelAdvance>),
    // Shown and stored by the dialog; the engine keeps memory the same way whatever it says.
    Shown("OnMemoryMode", 1, kAnyLow, kAny, nullptr, "CheckBox3"),
};

// The defaults are UTF-8 literals; ReadTextSetting converts them to Shift-JIS before they are
// used.
constexpr TextSettingRow kTextRows[] = {
    {"FontName", "ＭＳ 明朝", &TextMember<&M::FontName>, "ComboBox1", E::Font},
    {"PlayerName", "山田", &TextMember<&M::PlayerName>, {}, E::None},
    {"PlayerName2", "太郎", &TextMember<&M::PlayerName2>, {}, E::None},
    {"Language", "", &TextMember<&M::Language>, {}, E::None},
};

bool SameKey(std::string_view a, std::string_view b) {
    // Keys match the way the store matches names, with letter case ignored, so "fontsize" finds
    // the FONTSIZE row.
    return SjisEqualNoCase(a, b);
}

}  // namespace

std::span<const SettingRow> SettingRows() {
    return kRows;
}

std::span<const TextSettingRow> TextSettingRows() {
    return kTextRows;
}

const SettingRow* FindSettingRow(std::string_view key) {
    for (const SettingRow& row : kRows) {
        if (SameKey(row.key, key)) return &row;
    }
    return nullptr;
}

const SettingRow* SettingRowForControl(std::string_view control) {
    for (const SettingRow& row : kRows) {
        // Control names must match exactly, case included. Rows without a control are skipped, so
        // an empty name finds nothing.
        if (!row.control.empty() && row.control == control) return &row;
    }
    return nullptr;
}

const TextSettingRow* TextSettingRowForControl(std::string_view control) {
    for (const TextSettingRow& row : kTextRows) {
        if (!row.control.empty() && row.control == control) return &row;
    }
    return nullptr;
}

int ReadSetting(const SettingsStore& store, const SettingRow& row) {
    // A missing or non-numeric value gives the row's default, and the result is then clamped: a
    // FONTSIZE stored as 100 reads as 48, and one stored as 3 reads as 8.
    return std::clamp(store.ReadInteger(kSettingsSection, row.key, row.fallback), row.low,
                      row.high);
}

std::string ReadTextSetting(const SettingsStore& store, const TextSettingRow& row) {
    // The default is converted first because the store's fallback and its results are both
    // Shift-JIS.
    const std::string fallback = Sjis(row.fallbackUtf8);
    std::string value = store.ReadText(kSettingsSection, row.key, fallback);
    // A font must have a name; a player may be nameless.
    if (value.empty() && row.effect == SettingEffect::Font) value = fallback;
    return value;
}

InstallationValues ReadInstallationValues(const SettingsStore& store,
                                          const std::string& currentDirSjis) {
    InstallationValues v;
    v.CDDir = store.ReadText(kSettingsSection, "CDDir", "NULL");
    v.GameDir = store.ReadText(kSettingsSection, "GameDir", currentDirSjis + "\\");
    v.CDDA_DRV = store.ReadText(kSettingsSection, "CDDA_DRV", "");
    // Without a CDDA_DRV, the drive is taken as the first three bytes of CDDir, so "E:\GAME\"
    // gives "E:\". A CDDir shorter than three bytes is taken whole.
    if (v.CDDA_DRV.empty()) v.CDDA_DRV = v.CDDir.substr(0, 3);
    return v;
}

SettingsMirror ReadSettingsMirror(const SettingsStore& s, int screenWidth) {
    // The three installation fields are left empty here; ReadInstallationValues reads them
    // separately.
    SettingsMirror m;
    for (const SettingRow& row : kRows) {
        // Rows with no field, such as OnMemoryMode, stay in the store only and are not read into
        // the mirror.
        if (row.field) row.field(m) = ReadSetting(s, row);
    }
    for (const TextSettingRow& row : kTextRows) row.field(m) = ReadTextSetting(s, row);
    // On a narrow screen an SMode of 0 becomes 2: a width of 600 with SMode 0 gives 2, a width of
    // 640 keeps 0, and a stored 1 is kept at any width.
    if (m.SMode == 0 && screenWidth <= kNarrowScreen) m.SMode = 2;
    return m;
}

SettingsStore& SettingsFile::Open() {
    // Only the first call loads the file. Later calls return the same store, so values the engine
    // has written into it survive another Open.
    if (!store_) {
        RemoveStaleTemporaries(file_);
        store_.emplace();
        const ReadError why = store_->Load(file_);
        // A missing file is not an error: the store starts empty and a later Write may create the
        // file. Any other failure sets keepFile_, which stops every later Write from touching the
        // file.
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
    // The reference stays valid while this SettingsFile lives, because Write assigns into the
    // contained store and does not replace the object.
    return *store_;
}

bool SettingsFile::Write(const SettingsStore& store) {
    // A store other than Open's is copied over the kept one, so later Opens and Writes see its
    // values. Passing Open's own store copies nothing.
    if (!store_ || &*store_ != &store) store_ = store;
    // When the file could not be read at Open, this reports success without writing, and the
    // changes stay pending in memory.
    if (keepFile_) return true;
    // A successful Save clears the pending changes; after a failure they stay, so the next Write
    // tries them again.
    if (store_->Save(file_)) return true;
    // failureTold_ limits the message to one per SettingsFile, however many writes fail.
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
