/*
 * Saves and restores the running game through numbered slot files in the save folder, with a
 * thumbnail beside each, and keeps the shared system data in step. Saving captures the variables,
 * interpreter words, text page, log, history and names into a SlotFile. It adds a header of local
 * time and the title in $9, writes the file, then writes a thumbnail of the frame surface. Loading
 * reads and checks the whole file and the script it needs before touching the game. It then stops
 * sound, skip and choices, restores each part, redraws the pictures, reloads the script and
 * resumes at the saved offset.
 */
#include "screens/save_slots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/resources/archive.h"
#include "core/resources/png_io.h"
#include "core/script/command_call.h"
#include "core/script/system_vars.h"
#include "core/text/sjis.h"
#include "graphics/screen.h"
#include "screens/save_load.h"
#include "screens/system.h"
#include "screens/toolbar.h"
#include "script/choices.h"
#include "script/script_loader.h"
#include "shell/engine.h"
#include "sound/channels.h"
#include "text/interface_text.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

constexpr int kSaveNoticeMs = 500;
constexpr int kLoadNoticeMs = 300;
constexpr int kLoadTransition = 7;
constexpr int kTitleMaxBytes = 63;
constexpr char kDefaultSurnameUtf8[] = "山田";

// The local date and time for a slot header. The platform gives the seconds and the offset of
// local time, so the headless backend writes the same header every run.
SaveTime LocalSaveTime(TForm1& e) {
    // The seconds are widened to 64 bits before the offset is added.
    const int64_t local = int64_t{e.platform.WallClockSeconds()} + e.platform.UtcOffsetSeconds();
    return SaveTimeOf(local);
}

// Keeps a number read from a file inside a range: Bounded(1500, 0, 1000) is 1000.
int32_t Bounded(int32_t v, int32_t low, int32_t high) {
    return std::clamp(v, low, high);
}

template <size_t N>
void PutBytes(std::array<uint8_t, N>& out, const void* data, size_t size) {
    // At most N bytes are copied: a longer source is cut, and a shorter one leaves the rest of out
    // as it was.
    std::memcpy(out.data(), data, std::min(size, N));
}

// Fills the fixed word positions of the slot's interpreter block. Only the first kSavedCallDepth
// call-stack entries are kept, along with the full depth.
void CaptureInterpreter(const TForm1& e, std::array<int32_t, kInterpreterWords>& w) {
    const CallStack& calls = e.interp.callStack;
    const ScriptState& s = e.script;
    const TextPage& page = e.text.page;
    w[kWordCallDepth] = calls.depth;
    for (int i = 0; i < kSavedCallDepth; ++i) {
        w[static_cast<size_t>(kWordFirstReturnOffset + i)] =
            calls.entries[static_cast<size_t>(i)].returnOffset;
    }
    w[kWordMessageWindowState] = e.modes.MessageWindowState;
    w[kWordWaitCountdown] = e.frame.WaitCountdown;
    w[kWordCharDelay] = e.text.CharDelay;
    w[kWordWaitKind] = e.modes.WaitKind;
    w[kWordScreenMode] = e.modes.ScreenMode;
    w[kWordNoUpdate] = 0;  // "grb" defers its update only within its own command
    w[kWordReservedFlag] = e.saves.reservedFlag;
    w[kWordTextColumn] = page.column;
    w[kWordTextRow] = page.row;
    w[kWordLargeText] = page.largeText ? 1 : 0;
    w[kWordTextColour] = page.colourIndex;
    w[kWordLogCount] = e.text.log.count;
    w[kWordLogWritePosition] = e.text.log.writePosition;
    w[kWordEnabled] = s.enabled ? 1 : 0;
    w[kWordNeedNextLine] = s.needNextLine ? 1 : 0;
    w[kWordLineStart] = s.lineStart;
    // The saved resume point comes from ResumeOffset over the choice mode, read position, line
    // start and resume-point variable, not from the read position alone.
    w[kWordResumeOffset] =
        ResumeOffset(e.modes.ChoiceMode, s.readPosition, s.lineStart, e.vars.S[sv::kResumePoint]);
    w[kWordScriptSize] = s.scriptSize;
    w[kWordLinePosition] = s.linePosition;
    w[kWordFullScreenText] = e.vars.S[sv::kFullScreenText];
    w[kWordHistoryCount] = e.text.history.pageCounter;
    w[kWordAlwaysZero] = 0;
    w[kWordPageBlank] = page.pageBlank ? 1 : 0;
}

void CaptureNames(const TForm1& e, NameRecord& n) {
    // Script names of the saved call-stack entries, then the named picture, sound and voice
    // fields; RestoreNames reads the same fields back.
    for (int i = 0; i < kSavedCallDepth; ++i) {
        n.callStack[static_cast<size_t>(i)] =
            e.interp.callStack.entries[static_cast<size_t>(i)].scriptName;
    }
    const auto& pictures = e.surfaces.PictureNameSlots;
    n.currentScript = e.script.currentName;
    n.lastLoadedScript = e.script.lastLoadedName;
    n.background = pictures[kSlotBackground];
    n.left = pictures[kSlotLeft];
    n.voiceMarker = e.saves.voiceMarker;
    n.right = pictures[kSlotRight];
    n.recordedScript = e.choice.navigationStart;
    n.loopSound = e.sound.LoopSoundName;
    n.lastVoice = e.text.lastVoice;
    n.surnameField = e.saves.surnameField;
    n.centre = pictures[kSlotCentre];
}

void CaptureText(const TForm1& e, SlotFile& slot) {
    // The log and line buffer are cut to the slot's fields. The page is copied row by row into
    // flat arrays of kPageColumns bytes per row.
    PutBytes(slot.textLog, e.text.log.bytes.data(), e.text.log.bytes.size());
    PutBytes(slot.lineBuffer, e.script.LineBuffer.data(), e.script.LineBuffer.size());
    const TextPage& page = e.text.page;
    for (int r = 0; r < kPageRows; ++r) {
        std::memcpy(slot.pageChars.data() + r * kPageColumns,
                    page.chars[static_cast<size_t>(r)].data(), kPageColumns);
        std::memcpy(slot.pageColours.data() + r * kPageColumns,
                    page.colours[static_cast<size_t>(r)].data(), kPageColumns);
    }
    // Each saved history page takes kSavedPageSize bytes of text, its layout and full-screen flag,
    // and fixed-width scene and voice fields at i times their size.
    for (int p = 0; p < kSavedHistoryPages; ++p) {
        const PageRecord& rec = e.text.history.slots[static_cast<size_t>(p)];
        const size_t i = static_cast<size_t>(p);
        for (int r = 0; r < kPageRows; ++r) {
            std::memcpy(slot.historyTexts.data() + i * kSavedPageSize +
                            static_cast<size_t>(r) * kPageColumns,
                        rec.chars[static_cast<size_t>(r)].data(), kPageColumns);
        }
        slot.historyLayers[i] = rec.layout;
        slot.historyFullScreen[i] = rec.fullScreen;
        PutFieldText(std::span<uint8_t>(slot.historyScenes)
                         .subspan(i * kHistorySceneSize, kHistorySceneSize),
                     rec.scene);
        PutFieldText(std::span<uint8_t>(slot.historyVoices)
                         .subspan(i * kHistoryVoicesSize, kHistoryVoicesSize),
                     rec.voices);
    }
}

// ---- loading ----

void RestoreInterpreterWords(TForm1& e, const std::array<int32_t, kInterpreterWords>& w) {
    // Every word is clamped or folded before use, so a file with out-of-range numbers cannot put
    // an index outside the call stack, page, log or line buffer. The enabled, need-next-line and
    // resume words are left for LoadSlot.
    CallStack& calls = e.interp.callStack;
    calls.depth = Bounded(w[kWordCallDepth], 0, kCallStackSize);
    for (int i = 0; i < kSavedCallDepth; ++i) {
        calls.entries[static_cast<size_t>(i)].returnOffset =
            Bounded(w[static_cast<size_t>(kWordFirstReturnOffset + i)], 0, kScriptBufferSize);
    }
    Modes& m = e.modes;
    // Fields with few meanings fold back to one of them: any nonzero window state means open, an
    // unknown wait kind is none, and any screen mode but window-hidden is play.
    m.MessageWindowState = w[kWordMessageWindowState] != 0 ? kWindowOpen : kWindowClosed;
    e.frame.WaitCountdown = std::max(w[kWordWaitCountdown], 0);
    e.text.CharDelay = Bounded(w[kWordCharDelay], 0, 1000);
    const int32_t wait = w[kWordWaitKind];
    m.WaitKind = wait >= kWaitNone && wait <= kWaitNewPageNoMark ? static_cast<WaitKindValue>(wait)
                                                                 : kWaitNone;
    m.ScreenMode = w[kWordScreenMode] == kScreenWindowHidden ? kScreenWindowHidden : kScreenPlay;
    e.saves.reservedFlag = w[kWordReservedFlag] != 0 ? 1 : 0;
    TextPage& page = e.text.page;
    page.column = Bounded(w[kWordTextColumn], 0, kPageColumns - 1);
    page.row = Bounded(w[kWordTextRow], 0, kPageRows - 1);
    page.largeText = w[kWordLargeText] != 0;
    page.colourIndex = Bounded(w[kWordTextColour], 0, 8);
    TextLog& log = e.text.log;
    log.count = Bounded(w[kWordLogCount], 0, kLogLineCount);
    // The write position must lie in the line the count points at: with a count of 3 it is clamped
    // from 3 × kLogLineSize to the last byte of that line.
    const int32_t lineStart = log.count * kLogLineSize;
    log.writePosition = Bounded(w[kWordLogWritePosition], lineStart, lineStart + kLogLineSize - 1);
    e.script.lineStart = std::max(w[kWordLineStart], 0);
    e.script.linePosition = Bounded(w[kWordLinePosition], 0, kLineBufferSize - 1);
    e.vars.S[sv::kFullScreenText] = w[kWordFullScreenText];
    e.text.history.pageCounter = std::max(w[kWordHistoryCount], 0);
    // History browsing starts again at the newest page after a load.
    e.text.history.viewingOffset = 0;
    page.pageBlank = w[kWordPageBlank] != 0;
}

void RestoreText(TForm1& e, const SlotFile& slot) {
    TextLog& log = e.text.log;
    // The log is zeroed before the copy, so bytes past the slot's log stay empty; log.bytes must
    // be at least as long as the slot field.
    std::fill(log.bytes.begin(), log.bytes.end(), 0);
    std::copy(slot.textLog.begin(), slot.textLog.end(), log.bytes.begin());
    std::memcpy(e.script.LineBuffer.data(), slot.lineBuffer.data(),
                std::min(e.script.LineBuffer.size(), slot.lineBuffer.size()));
    // The last byte is forced to zero so the line buffer ends in a terminator whatever the file
    // held.
    e.script.LineBuffer.back() = '\0';
    TextPage& page = e.text.page;
    for (int r = 0; r < kPageRows; ++r) {
        std::memcpy(page.chars[static_cast<size_t>(r)].data(),
                    slot.pageChars.data() + r * kPageColumns, kPageColumns);
        std::memcpy(page.colours[static_cast<size_t>(r)].data(),
                    slot.pageColours.data() + r * kPageColumns, kPageColumns);
    }
    for (int p = 0; p < kSavedHistoryPages; ++p) {
        PageRecord& rec = e.text.history.slots[static_cast<size_t>(p)];
        const size_t i = static_cast<size_t>(p);
        for (int r = 0; r < kPageRows; ++r) {
            std::memcpy(rec.chars[static_cast<size_t>(r)].data(),
                        slot.historyTexts.data() + i * kSavedPageSize +
                            static_cast<size_t>(r) * kPageColumns,
                        kPageColumns);
        }
        rec.layout = slot.historyLayers[i];
        rec.fullScreen = slot.historyFullScreen[i];
        rec.scene = FieldText(
            ByteSpan(slot.historyScenes).subspan(i * kHistorySceneSize, kHistorySceneSize));
        rec.voices = FieldText(
            ByteSpan(slot.historyVoices).subspan(i * kHistoryVoicesSize, kHistoryVoicesSize));
    }
}

void RestoreNames(TForm1& e, const NameRecord& n) {
    for (int i = 0; i < kSavedCallDepth; ++i) {
        e.interp.callStack.entries[static_cast<size_t>(i)].scriptName =
            n.callStack[static_cast<size_t>(i)];
    }
    auto& pictures = e.surfaces.PictureNameSlots;
    e.script.currentName = n.currentScript;
    e.script.lastLoadedName = n.lastLoadedScript;
    pictures[kSlotBackground] = n.background;
    pictures[kSlotLeft] = n.left;
    pictures[kSlotRight] = n.right;
    pictures[kSlotCentre] = n.centre;
    e.saves.voiceMarker = n.voiceMarker;
    e.choice.navigationStart = n.recordedScript;
    e.sound.LoopSoundName = n.loopSound;
    e.text.lastVoice = n.lastVoice;
    e.saves.surnameField = n.surnameField;
    // When the field is set and S surnameIntoName is 1, the field takes the current settings
    // surname instead of the saved one, cut to kSurnameFieldSize − 1 bytes.
    if (!e.saves.surnameField.empty() && e.vars.S[sv::kSurnameIntoName] == 1) {
        e.saves.surnameField = e.settings.PlayerName.substr(0, kSurnameFieldSize - 1);
    }
}

// The click-wait mark's frames are blended over the restored frame.
void RebuildClickWaitFrames(TForm1& e) {
    WindowPictures& w = e.text.window;
    // Composed from the frame as just restored, so this must follow UpdateScreen; a missing click
    // mark leaves the frames marked as not composed.
    ComposeClickWaitFrames(e.surfaces.FrameSurface, w.clickMark, e.vars.S[sv::kFullScreenText] != 0,
                           w.ClickWaitFrames);
    w.framesComposed = !w.clickMark.Empty();
}

// A small picture of the frame: each pixel the average of a block of the frame.
Surface Thumbnail(const Surface& frame) {
    Surface thumb(kThumbnailWidth, kThumbnailHeight);
    // A frame smaller than the thumbnail gives a blank thumbnail of the usual size.
    if (frame.Width() < kThumbnailWidth || frame.Height() < kThumbnailHeight) return thumb;
    // Block averaging: with a frame four times the thumbnail each way, each output channel
    // averages 4 × 4 = 16 pixels. Columns and rows past bw × width and bh × height are not
    // sampled.
    const int bw = frame.Width() / kThumbnailWidth;
    const int bh = frame.Height() / kThumbnailHeight;
    for (int y = 0; y < kThumbnailHeight; ++y) {
        uint8_t* out = thumb.Row(y);
        for (int x = 0; x < kThumbnailWidth; ++x) {
            for (int c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (int dy = 0; dy < bh; ++dy) {
                    const uint8_t* in = frame.Row(y * bh + dy) + 3 * x * bw + c;
                    for (int dx = 0; dx < bw; ++dx) sum += in[3 * dx];
                }
                out[3 * x + c] = static_cast<uint8_t>(sum / static_cast<unsigned>(bw * bh));
            }
        }
    }
    return thumb;
}

void WriteThumbnail(SaveFolder& folder, int slot, const Surface& frame) {
    const Result<Bytes> png = EncodePng(Thumbnail(frame));
    if (png) {
        folder.WriteThumbnail(slot, *png);
    } else {
        folder.DeleteThumbnail(slot);
    }
}

// $0 is always the surname the settings hold now, not the one in the file.
void ApplySurnameRule(TForm1& e) {
    // Overrides the $0 just loaded from the file. The flag is 0 only for the default surname,
    // matching how CommandSetname sets it.
    e.vars.SetStringSlot(0, e.settings.PlayerName);
    e.vars.S[sv::kCustomSurname] = e.settings.PlayerName == Sjis(kDefaultSurnameUtf8) ? 0 : 1;
}

void Diagnose(const char* what, int slot, const SaveFolder& folder) {
    std::fprintf(stderr, "tavrin: %s slot %d in %s\n", what, slot, folder.Root().c_str());
}

void DiagnoseFile(const char* what, const char* name, const SaveFolder& folder) {
    std::fprintf(stderr, "tavrin: %s %s in %s\n", what, name, folder.Root().c_str());
}

}  // namespace

SaveFolder SaveFolderOf(const TForm1& e) {
    return SaveFolder(e.paths.saveDir);
}

std::optional<Surface> ReadSlotThumbnail(const SaveFolder& folder, int slot) {
    const std::optional<Bytes> png = folder.ReadThumbnail(slot);
    if (!png) return std::nullopt;
    // A header that claims more than a thumbnail's size is refused before anything is decoded.
    Result<Surface> picture = DecodePng(*png, kThumbnailWidth, kThumbnailHeight);
    if (!picture) return std::nullopt;
    return std::move(*picture);
}

void CaptureSlot(const TForm1& e, SlotFile& slot) {
    StoreVariables(e.vars, slot);
    slot.reserved = e.saves.reservedBlock;
    CaptureInterpreter(e, slot.interpreter);
    CaptureText(e, slot);
    CaptureNames(e, slot.names);
}

void SaveSlot(TForm1& e, int slot, bool silent) {
    // silent marks the automatic save: it leaves the auto level, plays no sound, shows no notice
    // and does not sync system data.
    if (!silent) e.vars.S[sv::kAutoLevel] = 0;
    HeldFlag::Scope busy(e.modes.ModalBusy);
    // The sound plays only for player slots, not those above kLastPlayerSlot.
    if (!silent && slot <= kLastPlayerSlot) SystemSoundPlay(e, "SSE05");
    auto file = std::make_unique<SlotFile>();
    CaptureSlot(e, *file);
    // The header is the local time with the title held in $9, which CommandTitle sets.
    file->header = FormatSlotHeader(LocalSaveTime(e), e.vars.StringSlot(9));
    SaveFolder folder = SaveFolderOf(e);
    const bool written = folder.WriteSlot(slot, *file);
    if (written) {
        // The thumbnail is of the frame surface as it stands, so callers bring the game picture
        // back first. It is written only after the slot itself is.
        WriteThumbnail(folder, slot, e.surfaces.FrameSurface);
    } else {
        Diagnose("cannot write", slot, folder);
    }
    if (!silent) {
        if (written) SyncSystemData(e);
        ShowNotice(e, Sjis(written ? Tr(e, "セーブしました") : Tr(e, "セーブできませんでした")),
                   kSaveNoticeMs);
    }
}

void LoadSlot(TForm1& e, int slot) {
    const SaveFolder folder = SaveFolderOf(e);
    // The whole file is read and checked before anything of the running game changes.
    SlotRead read = folder.ReadSlot(slot);
    // An empty slot is left silently; a damaged one only shows a notice.
    if (read.state == SlotState::Empty) return;
    if (!read.file) {
        Diagnose("damaged", slot, folder);
        ShowNotice(e, Sjis(Tr(e, "セーブデータが壊れています")), kSaveNoticeMs);
        return;
    }
    const SlotFile& file = *read.file;
    // A slot whose script this game does not have cannot be resumed.
    if (!FindInOrder(e.archives, kScriptOrder,
                     SjisUpper(ScriptName(file.names.lastLoadedScript)))) {
        std::fprintf(stderr, "tavrin: slot %d needs the script %s, which the game lacks\n", slot,
                     Cp932ToUtf8(file.names.lastLoadedScript).c_str());
        ShowNotice(e, Sjis(Tr(e, "セーブデータが壊れています")), kSaveNoticeMs);
        return;
    }
    Modes& m = e.modes;
    // Everything running is stopped first: the window, skip and auto, the loop sound and any
    // choice window. Script execution is then disabled while ModalBusy is held.
    m.MessageWindowState = kWindowClosed;
    StopSkipAndAuto(e, true);
    StopLoopSound(e);
    if (m.ChoiceMode == kChoiceWindow) {
        RemoveChoiceDisplay(e);
        m.ChoiceMode = kChoiceNone;
    }
    // The loaded moment has no choice on screen; one in the saved state comes back by running
    // its command again.
    ClearChoice(e);
    HeldFlag::Scope busy(m.ModalBusy);
    e.script.enabled = false;
    SyncSystemData(e);

    StopMusicAsTrackZero(e);
    if (slot <= kLastPlayerSlot) SystemSoundPlay(e, "SSE06");
    ShowNotice(e, Sjis(Tr(e, "ロードします")), kLoadNoticeMs);
    // The track is read before the file's variables replace it; the saved track is selected only
    // when it differs, so the same track before and after selects nothing.
    const int32_t trackBefore = e.vars.S[sv::kMusicCurrent];

    RestoreVariables(file, e.vars);
    e.saves.reservedBlock = file.reserved;
    e.vars.S[sv::kAutoLevel] = 0;
    e.vars.S[sv::kQuickSkip] = 0;
    m.SkipState = kSkipOff;
    RestoreInterpreterWords(e, file.interpreter);
    m.ChoiceMode = kChoiceNone;
    RestoreText(e, file);
    // Applied on each side of RestoreNames; $0 ends as the settings surname either way.
    ApplySurnameRule(e);
    RestoreNames(e, file.names);
    ApplySurnameRule(e);

    InvalidateWindowCache(e);
    SyncSystemData(e);
    const int32_t savedTrack = e.vars.S[sv::kMusicCurrent];
    if (savedTrack != trackBefore) {
        e.vars.S[sv::kMusicCurrent] = 0;
        SelectMusic(e, savedTrack);
    }
    // Text colour starts from index 0 whatever the file held.
    e.text.page.colourIndex = 0;

    // The full-screen redraw flag is set only around restoring the pictures and the transition.
    e.vars.S[sv::kFullScreenRedraw] = 1;
    RestorePictures(e);
    UpdateScreen(e, kLoadTransition);
    RebuildClickWaitFrames(e);
    e.vars.S[sv::kFullScreenRedraw] = 0;

    InvalidateWindowCache(e);
    const std::string script = e.script.lastLoadedName;
    // The enabled, need-next-line and resume words are applied only after the script loads, as the
    // resume offset is clamped to that script's size. If loading fails, the script is enabled with
    // the position it already had.
    if (LoadScript(e, script, ScriptTarget::Main)) {
        const std::array<int32_t, kInterpreterWords>& w = file.interpreter;
        e.script.needNextLine = w[kWordNeedNextLine] != 0;
        e.script.enabled = w[kWordEnabled] != 0;
        e.script.readPosition = Bounded(w[kWordResumeOffset], 0, e.script.scriptSize);
    } else {
        std::fprintf(stderr, "tavrin: the saved script %s is missing\n",
                     Cp932ToUtf8(script).c_str());
        e.script.enabled = true;
    }

    // lineStart was restored with no upper bound, so it is clamped to the loaded script here.
    e.script.lineStart = std::min(e.script.lineStart, e.script.scriptSize);
    m.SaveLoadScreen = kSaveLoadClosed;
    // The read mark picked by S readMarkAfterLoad sets alreadyRead; an unread point turns skip
    // off.
    e.interp.alreadyRead = e.vars.ReadMark(e.vars.S[sv::kReadMarkAfterLoad]);
    if (!e.interp.alreadyRead) m.SkipState = kSkipOff;
    if (!e.sound.LoopSoundName.empty()) PlayByName(e, e.sound.LoopSoundName);
    // ModalBusy is released before the toolbar refresh rather than at the end of the scope.
    busy.Release();
    RefreshToolbar(e);
}

void AutoSave(TForm1& e) {
    if (e.vars.S[sv::kNoAutoSave] != 0) return;
    SaveFolder folder = SaveFolderOf(e);
    // A failure to shift the automatic saves is only reported; the new save still goes into the
    // first automatic slot.
    if (!folder.ShiftAutoSaves()) Diagnose("cannot make room for", kFirstAutoSaveSlot, folder);
    SaveSlot(e, kFirstAutoSaveSlot, true);
}

void QuickSave(TForm1& e) {
    SaveSlot(e, kQuickSlot, false);
}

void SyncSystemData(TForm1& e) {
    SaveFolder folder = SaveFolderOf(e);
    // The in-memory system data is merged with the file's when that can be read. The merge goes
    // back into the variables and then to the file, so both hold it.
    SystemData merged = SystemDataOf(e.vars);
    if (const std::optional<SystemData> file = folder.ReadSystemData()) {
        MergeSystemData(merged, *file);
    }
    ApplySystemData(merged, e.vars);
    if (!folder.WriteSystemData(merged))
        DiagnoseFile("cannot write", SaveFolder::kSystemDataName, folder);

    SettingsStore store = e.settingsFile.Open();
    for (size_t i = 0; i < e.vars.G.size(); ++i) {
        // Keys are zero-padded to two digits below 10: index 3 gives GV03, index 12 gives GV12.
        std::string name = i < 10 ? "GV0" : "GV";
        name += std::to_string(i);
        store.WriteInteger(kSettingsSection, name, e.vars.G[i]);
        e.settings.GV[i] = e.vars.G[i];
    }
    e.settingsFile.Write(store);

    if (!folder.WriteRecollectionSlots(e.saves.recollection)) {
        DiagnoseFile("cannot write", SaveFolder::kRecollectionName, folder);
    }
}

CommandResult CommandTitle(TForm1& e, const CommandCall& call) {
    // Only the first 63 bytes go into $9, which SaveSlot puts in the header. Continue lets the
    // script go on within the same step.
    e.vars.SetStringSlot(9, call.argument.substr(0, kTitleMaxBytes));
    return CommandResult::Continue;
}

}  // namespace tavrin
