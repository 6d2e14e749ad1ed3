/*
 * Runs the engine's start and end. FormCreate reads the installation values and hands over to
 * InitEngine, which prepares the settings, window, archives, catalogs, variables and start flags
 * and leaves StartPending set. StartMainScript then loads "main". Each start-up failure goes
 * through StopAtStart, which sets QuitAtStart. Several later steps test that flag: StartMainScript
 * then only asks the window to close, FormCloseQuery lets it close at once, and EndWithoutAsking
 * and RememberWindowPlace skip their saving. FormCloseQuery asks the player before closing,
 * EndWithoutAsking does not, and FormDestroy closes the sound, stores the window place and leaves
 * full screen.
 */
#include "shell/startup.h"
#include "core/script/system_vars.h"

#include <filesystem>

#include "core/resources/file_io.h"
#include "core/text/sjis.h"
#include "extras/ending_roll.h"
#include "graphics/scroll_roll.h"
#include "screens/movie.h"
#include "screens/save_slots.h"
#include "screens/settings_dialog.h"
#include "screens/toolbar.h"
#include "shell/engine.h"
#include "shell/startup_checks.h"
#include "text/interface_text.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

constexpr int kStartSaveLoadAvailability = 3;  // S000: saving and loading locked
constexpr int kStartDarkenStep = 8;            // S008
constexpr int kStartS020 = 250;
constexpr int kStartS021 = 550;
constexpr int kStartAutoLevel = 5;  // S027

constexpr char kDataUnreadable[] = "ゲームデータを読み込めません。";
constexpr char kErrorCaption[] = "Error!";

// Sets the script variables as a new game starts: the flag sets are cleared, V is zeroed, selected
// S entries get their start values, and G is copied from the stored settings. The copy of G reads
// settings.GV at every index of G.
void ResetVariablesAtStart(TForm1& e) {
    Variables& v = e.vars;
    v.F.reset();
    v.E.reset();
    v.cg.reset();
    v.recollection.reset();
    v.V.fill(0);
    v.S[sv::kClearCount] = e.settings.Clear;
    v.S[sv::kSaveLoadAvailability] = kStartSaveLoadAvailability;
    v.S[sv::kMusicCurrent] = 0;
    v.S[sv::kFullScreenDarken] = kStartDarkenStep;
    v.S[sv::kLeftCentre] = kStartS020;
    v.S[sv::kRightCentre] = kStartS021;
    v.S[sv::kLastAutoLevel] = kStartAutoLevel;
    v.S[sv::kFullScreenText] = 0;
    // The chained assignment sets all three navigation entries to 0.
    v.S[sv::kNavigation] = v.S[sv::kNavigationCount] = v.S[sv::kNavigationIndex] = 0;
    v.S[sv::kWindowStyle] = e.settings.TXWStyle;
    // All ten slots are emptied first, so slots 2 to 9 start empty while 0 and 1 receive the
    // player's names.
    for (int i = 0; i < 10; ++i) v.SetStringSlot(i, "");
    v.SetStringSlot(0, e.settings.PlayerName);
    v.SetStringSlot(1, e.settings.PlayerName2);
    v.S[sv::kNameInput] = 0;
    for (size_t i = 0; i < v.G.size(); ++i) v.G[i] = e.settings.GV[i];
}

}  // namespace

void FormCreate(TForm1& e) {
    e.modes.QuitAtStart = false;
    const SettingsStore& store = e.settingsFile.Open();
    e.installation = ReadInstallationValues(store, e.paths.gameDir.string());
    // StopAtStart only shows the box and sets QuitAtStart; InitEngine still runs, and the flag
    // later keeps a second box away and makes StartMainScript close the window.
    if (e.installation.GameDir == "NULL") {
        StopAtStart(e, "先にセットアップを実行してください。", "Warning",
                    "the settings file " + e.settingsFile.Path().string() +
                        " says GameDir=NULL (the game was never set up); remove that line.");
    }
    InitEngine(e);
}

void InitEngine(TForm1& e) {
    Modes& m = e.modes;
    m.CpuLevel = 2;
    e.rng.Seed(e.platform.WallClockSeconds());
    // The first 200 S entries are zeroed before anything reads them; ResetVariablesAtStart sets
    // its chosen ones again later.
    for (int i = 0; i < 200; ++i) e.vars.S[static_cast<size_t>(i)] = 0;
    m.SoundDevicePresent = e.platform.HasAudioDevice();
    // Checked before the indexes are loaded, so only a missing archive can be reported at this
    // point.
    if (!FindFileNoCase(e.paths.gameDir, kRequiredArchive)) {
        StopAtStart(e, kDataUnreadable, kErrorCaption,
                    ScriptArchiveProblem(e.archives, e.paths.gameDir).value_or(""));
    }

    e.settings = ReadSettingsMirror(e.settingsFile.Open(), e.platform.DesktopWidth());
    // A missing width or height reads as 0, which means no stored size.
    const Extent size{e.settingsFile.Open().ReadInteger(kSettingsSection, kWindowWidthName, 0),
                      e.settingsFile.Open().ReadInteger(kSettingsSection, kWindowHeightName, 0)};
    // The position counts only when both Left and Top are non-negative. The size is still passed
    // on without it, with placed false: Left=-1 and width 800 apply the size but not the position.
    const bool placed = e.settings.Left >= 0 && e.settings.Top >= 0;
    if (placed || size.width > 0) {
        e.platform.PlaceWindow({e.settings.Left, e.settings.Top}, placed, size);
    }
    e.platform.PaintBox().Fill(0, 0, 0);

    LoadScriptIndexes(e.archives, e.paths.gameDir);
    LoadMediaIndexes(e.archives, e.paths.gameDir);
    // A translation patch (the override script archive made by "tvntool text import") carries
    // a LANGUAGE entry: its Latin text is laid out word by word.
    e.text.latinWordWrap = FindEntry(e.archives[ArchiveId::Data2], "LANGUAGE") >= 0;
    LoadInterfaceCatalog(e);
    // One box at most: the first thing that keeps the game from running.
    if (!m.QuitAtStart) {
        // The indexes are loaded by now, so this also catches an archive that is present but
        // unusable.
        if (auto problem = ScriptArchiveProblem(e.archives, e.paths.gameDir)) {
            StopAtStart(e, kDataUnreadable, kErrorCaption, *problem);
        } else if (auto noFont = JapaneseFontProblem()) {
            StopAtStart(e, Tr(e, "日本語のフォントが見つかりません。"), kErrorCaption, *noFont);
        }
    }

    ResetWaitState(e);
    ResetVariablesAtStart(e);
    // Writes cut off by a kill leave their temporaries; nothing else would ever remove them.
    SaveFolderOf(e).RemoveStaleTemporaries();
    SyncSystemData(e);
    InitText(e);
    BuildCgList(e);
    LoadTreeFile(e);
    LoadSceneList(e);
    e.toolbar = DefaultToolbar(e.interfaceText);
    RefreshToolbar(e);
    m.MessageWindowState = kWindowClosed;
    m.PendingAction = kActionNone;
    m.BacklogOpen = false;
    m.EffectRunning = false;
    m.AbortRequest = kAbortNone;
    m.StartPending = true;
}

// Writes only the entries that are missing or that differ, and writes the file only when one of
// them changed. With Left stored as 100 and the window still at x=100, that entry is left alone.
void RememberWindowPlace(TForm1& e) {
    // Full screen says nothing about the window the player will want next time.
    if (e.display.FullScreenState != kDisplayWindow || e.modes.QuitAtStart) return;
    const Point at = e.platform.WindowPosition();
    const Extent size = e.platform.WindowSize();
    SettingsStore& store = e.settingsFile.Open();
    const std::pair<const char*, int> values[] = {{"Left", at.x},
                                                  {"Top", at.y},
                                                  {kWindowWidthName, size.width},
                                                  {kWindowHeightName, size.height}};
    bool changed = false;
    for (const auto& [name, value] : values) {
        // Has is asked first because a ReadInteger fallback of 0 cannot tell a missing entry from
        // a stored 0, so a window at x=0 still writes a missing Left.
        if (store.Has(kSettingsSection, name) &&
            store.ReadInteger(kSettingsSection, name, 0) == value) {
            continue;
        }
        store.WriteInteger(kSettingsSection, name, value);
        changed = true;
    }
    if (changed) e.settingsFile.Write(store);
}

void StartMainScript(TForm1& e) {
    if (e.modes.QuitAtStart) {
        e.platform.RequestClose();
        return;
    }
    e.platform.PaintBox().Fill(0, 0, 0);
    e.platform.Refresh();
    e.platform.SetWholeScaling(e.settings.WholeScale != 0);
    if (e.settings.SMode != 0) EnterFullScreen(e);
    e.interp.callStack.depth = 0;
    // No "mark " has tested a passage yet: nothing is known to be unread, so skipping goes as
    // far as the player likes until one does (and always in a game without marks).
    e.interp.alreadyRead = true;
    e.script.currentName = "main";
    // The QuitAtStart check at the top has already passed, so the close is asked for here directly
    // after the box.
    if (!LoadScript(e, "main", ScriptTarget::Main)) {
        StopAtStart(e, kDataUnreadable, kErrorCaption, MainScriptProblem(e.archives));
        e.platform.RequestClose();
        return;
    }
    SoundStart(e);
}

bool FormCloseQuery(TForm1& e) {
    Modes& m = e.modes;
    if (m.QuitAtStart) return true;
    // Synced before any refusal, so the system data is saved even when the window stays open.
    SyncSystemData(e);
    if (m.EffectRunning) {
        // While an effect runs, the close is refused for now and turned into an abort request.
        m.AbortRequest = kAbortClose;
        return false;
    }
    if (MovieShown(e)) EndMovie(e);
    if (m.ModalBusy) return false;
    const bool wasEnabled = e.script.enabled;
    // The script is held and the roll is paused while the question is up; both are restored
    // afterwards, whatever the answer.
    e.script.enabled = false;
    RollControl(e, RollControlKind::Pause);
    const MessageBoxResult answer =
        e.platform.MessageBox(Sjis(Tr(e, "ゲームを終了しますか？")), Sjis(Tr(e, "確認")),
                              MessageBoxKind::OkCancel, MessageBoxIcon::Confirm);
    const bool close = answer == MessageBoxResult::Ok;
    if (close) {
        m.AbortRequest = kAbortClick;
        RollControl(e, RollControlKind::Stop);
    }
    // Resume runs on both answers, after Stop when the player agreed to close.
    RollControl(e, RollControlKind::Resume);
    // The staff roll ends once the player has agreed to close.
    if (close && m.ScreenMode == kScreenScrollRoll) StopScrollRoll(e);
    e.platform.Refresh();
    e.script.enabled = wasEnabled;
    return close;
}

void EndWithoutAsking(TForm1& e) {
    // Sets the same abort request as a confirmed close.
    if (!e.modes.QuitAtStart) SyncSystemData(e);
    e.modes.AbortRequest = kAbortClick;
    e.platform.RequestClose();
}

// RememberWindowPlace runs before LeaveFullScreen, so a game that ends in full screen keeps the
// place stored earlier.
void FormDestroy(TForm1& e) {
    SoundShutdown(e);
    RememberWindowPlace(e);
    LeaveFullScreen(e);
}

}  // namespace tavrin
