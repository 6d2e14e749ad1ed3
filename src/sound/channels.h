#pragma once

// The sound channels: voices, effects, the looping effect, streamed music and the sound of
// animations on the numbered buffers of the platform's sound device.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/bytes.h"
#include "core/script/command_call.h"
#include "core/settings/settings.h"
#include "core/sound/wady_stream.h"

namespace tavrin {

struct TForm1;

// The numbered channels (buffers of the sound device).
inline constexpr int kVoiceChannel = 0;
inline constexpr int kEffectChannel = 1;
inline constexpr int kLoopChannel = 2;
inline constexpr int kMusicChannel = 3;
inline constexpr int kReservedMusicChannel = 4;
inline constexpr int kAnimationChannel = 5;
inline constexpr int kChannelCount = 8;

// A music fade stops the music once its volume falls below this.
inline constexpr int32_t kQuietestVolume = -3000;

enum class MusicSource { None = 0, MusicArchive = 1, AnimationStream = 2 };

struct MusicStream {
    MusicSource source = MusicSource::None;
    std::ifstream file;
    uint64_t fileSize = 0;
    std::optional<WadyMusicStream> decoder;
    int nextSegment = 0;  // the quarter of the buffer to refill next
    int32_t volume = 0;   // the current music volume
    bool fading = false;
    int32_t fadeVolume = 0;
    int32_t fadeStep = 0;
    std::vector<int16_t> pcm;  // one segment, allocated at start
};

struct SoundState {
    bool ready = false;         // the sound system started
    int32_t overallVolume = 0;  // the primary volume; the settings dialog changes it
    std::string LoopSoundName;  // the effect looping on channel 2 (Shift-JIS), saved with games
    MusicStream music;
};

// Start-up, once when the main script starts: without a device the sound stays not ready and
// every operation of this file does nothing.
void SoundStart(TForm1& e);

// The program is closing: the music stops and every channel gives its buffer back to the
// device; the sound is not ready afterwards.
void SoundShutdown(TForm1& e);

// A voice or system sound, unless voices are off or the player is skipping.
void SystemSoundPlay(TForm1& e, std::string_view name);
// Looks the name up in the voice archives 4..1, then the effect archives 0..2, and plays it on
// the channel its archive gives. 0 when played (or sound is not ready), 1 when no archive
// holds it or its archive cannot be read.
int PlayByName(TForm1& e, std::string_view name);
// Decodes a whole entry and plays it on a channel (replacing what the channel held): the step
// codec on the animation channel, the ramp codec elsewhere; looping on channel 2. An entry that
// is not WADY or cannot be decoded plays nothing.
void PlaySoundEntry(TForm1& e, ByteSpan entry, int channel);

bool VoicePlaying(const TForm1& e);
void StopVoice(TForm1& e);
void StopLoopSound(TForm1& e);
// Stops and releases whatever a channel holds.
void StopChannel(TForm1& e, int channel);
// After the settings dialog changed a volume.
void ApplyVolumes(TForm1& e);
// The window lost (false) or regained the focus: with "DirectSoundGlobal" 0 the sound pauses
// meanwhile, with 1 it plays on.
void SoundFocusChanged(TForm1& e, bool active);

// The effect name "se " and "seloop " play after the category settings: nothing when the
// category of an "SEH" name is off, or the name with its level raised for category 4.
std::optional<std::string> EffectNameAfterCategories(const SettingsMirror& s, std::string name);

// Music: n > 0 plays track "M%02d", 0 stops, -k fades out by k hundredths of a decibel a tick.
void SelectMusic(TForm1& e, int32_t n);
// Streams the music entry at offset of the archive file; 0 when it plays, 1 when not.
int StartMusic(TForm1& e, const std::filesystem::path& file, uint64_t offset,
               MusicSource source = MusicSource::MusicArchive);
// Every timer tick: the fade, then the quarters of the looping buffer that have been played.
void RefillMusic(TForm1& e);
void StopMusic(TForm1& e);
// Stops the music as track 0 does: the requested and current track numbers become 0, so that
// saves and the next "music " see that nothing plays; a fade or an animation's stream ends too.
void StopMusicAsTrackZero(TForm1& e);
// The settings dialog switched "BGM": the requested track restarts when music comes back on.
void ChangeMusicSetting(TForm1& e, int bgm);

// Script commands.
CommandResult CommandMusic(TForm1& e, const CommandCall& call);
// "voice": the page's voice list, the voice, its line in the backlog, and drama mode's
// hidden text now waits for this voice.
CommandResult CommandSoundEffect(TForm1& e, const CommandCall& call);     // "se " and "seloop "
CommandResult CommandSoundEffectOff(TForm1& e, const CommandCall& call);  // "seoff"
// The effect commands' work on a name: the categories, then PlayByName.
void PlayEffect(TForm1& e, std::string_view name);
// A click that reaches the play handling cuts the voice when "CVABORT" is on.
void ClickCutsVoice(TForm1& e);

}  // namespace tavrin
