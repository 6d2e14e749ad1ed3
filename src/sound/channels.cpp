/*
 * Maps the engine's sound requests onto the numbered buffers of the platform audio device. Whole
 * WADY entries are decoded and played once, or looping on channel 2. Music streams from an archive
 * file through a looping buffer split into kMusicSegments pieces, which RefillMusic rewrites as
 * playback passes them. SoundState carries the ready flag that the play, volume, focus and refill
 * paths check, and MusicStream owns the open file, the decoder and a one-segment scratch buffer.
 * SoundStart must run first; script commands and the settings dialog reach the same paths through
 * SelectMusic, PlayEffect and ApplyVolumes.
 */
#include "sound/channels.h"
#include "core/script/arguments.h"
#include "core/script/system_vars.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <new>

#include "core/resources/archive.h"
#include "core/sound/wady.h"
#include "core/text/sjis.h"
#include "shell/engine.h"

namespace tavrin {
namespace {

// Voice archives are searched from Wav4 down to Wav1, so the first archive in that order holding a
// name wins.
constexpr ArchiveId kVoiceOrder[] = {ArchiveId::Wav4, ArchiveId::Wav3, ArchiveId::Wav2,
                                     ArchiveId::Wav1};
// Effects are searched Se0, Se1, Se2; a hit in Se2 is sent to the looping channel by PlayByName.
constexpr ArchiveId kEffectOrder[] = {ArchiveId::Se0, ArchiveId::Se1, ArchiveId::Se2};
// The loop name kept in SoundState for saves is cut to this many bytes.
constexpr size_t kLoopNameMax = 30;

AudioDevice& Audio(TForm1& e) {
    return e.platform.Audio();
}

// The volume setting each channel plays at.
int32_t ChannelVolume(const TForm1& e, int channel) {
    // Voice plays at Vol1, both music channels at Vol3, channels 6 and 7 at Vol4, and every other
    // channel (effect, loop, animation) at Vol2.
    const SettingsMirror& s = e.settings;
    switch (channel) {
        case kVoiceChannel:
            return s.Vol1;
        case kMusicChannel:
        case kReservedMusicChannel:
            return s.Vol3;
        case 6:
        case 7:
            return s.Vol4;
        default:
            return s.Vol2;
    }
}

void CloseMusicSource(MusicStream& m) {
    // Resetting the source to None is what makes a later StopMusic return at once.
    m.source = MusicSource::None;
    m.decoder.reset();
    if (m.file.is_open()) m.file.close();
    // Clearing the error flags lets the same ifstream be reopened for the next track after a
    // failed or finished read.
    m.file.clear();
}

SourceReader FileReader(std::ifstream& file) {
    return [&file](uint64_t offset, std::span<uint8_t> out) -> size_t {
        // Flags left by a previous short read would make the seek fail, so they are cleared first;
        // a seek that still fails reports 0 bytes.
        file.clear();
        file.seekg(static_cast<std::streamoff>(offset));
        if (!file) return 0;
        file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
        // The count actually read, so a read running past the end of the file returns fewer bytes
        // than out.size().
        return static_cast<size_t>(file.gcount());
    };
}

// Decodes the next second of music and writes it into its quarter of the looping buffer.
void FillSegment(TForm1& e, int segment) {
    MusicStream& m = e.sound.music;
    // SegmentBytes counts bytes of 16-bit samples, so half of it is the sample count; first()
    // relies on that count fitting in pcm, which SoundStart sizes to kMaxMusicSamplesPerSecond.
    const uint32_t samples = m.decoder->SegmentBytes() / 2;
    const std::span<int16_t> piece = std::span(m.pcm).first(samples);
    m.decoder->Decode(FileReader(m.file), piece);
    // Segment k starts at k × SegmentBytes in the looping buffer; with 44100-byte segments,
    // segment 2 is written at byte 88200.
    Audio(e).WriteRegion(kMusicChannel, static_cast<uint32_t>(segment) * m.decoder->SegmentBytes(),
                         piece);
}

// Declared ahead so StartMusic can wrap it in its out-of-memory handling.
int OpenAndStartMusic(TForm1& e, const std::filesystem::path& file, uint64_t offset,
                      MusicSource source);

}  // namespace

void SoundStart(TForm1& e) {
    SoundState& s = e.sound;
    AudioDevice& audio = Audio(e);
    if (!audio.Ready()) {
        s.ready = false;
        return;
    }
    // The device's current primary volume becomes the overall volume that ApplyVolumes later
    // writes back.
    s.overallVolume = audio.PrimaryVolume();
    // The scratch segment is allocated once here, so FillSegment does not allocate while
    // streaming.
    s.music.pcm.assign(kMaxMusicSamplesPerSecond, 0);
    CloseMusicSource(s.music);
    s.ready = true;
}

void SoundShutdown(TForm1& e) {
    // Runs before the ready check; StopMusic itself only acts when a music source is open.
    StopMusic(e);
    if (!e.sound.ready) return;
    for (int channel = 0; channel < kChannelCount; ++channel) StopChannel(e, channel);
    e.sound.ready = false;
}

void SystemSoundPlay(TForm1& e, std::string_view name) {
    // Plays only with a sound device present, the Wave setting at 0 and skipping off.
    if (e.modes.SoundDevicePresent && e.settings.Wave == 0 && e.modes.SkipState == kSkipOff) {
        PlayByName(e, name);
    }
}

int PlayByName(TForm1& e, std::string_view name) {
    if (!e.sound.ready) return 0;
    // The name is upper-cased with the Shift-JIS rules before lookup, so "sse09" and "SSE09" find
    // the same entry.
    const std::string upper = SjisUpper(name);
    std::optional<EntryRef> found = FindInOrder(e.archives, kVoiceOrder, upper);
    int channel = kVoiceChannel;
    if (!found) {
        found = FindInOrder(e.archives, kEffectOrder, upper);
        if (!found) return 1;
        // Se2 entries loop on channel 2; entries from Se0 and Se1 go to the one-shot effect
        // channel, and only the looping name is remembered.
        channel = found->archive == ArchiveId::Se2 ? kLoopChannel : kEffectChannel;
        if (channel == kLoopChannel) e.sound.LoopSoundName = upper.substr(0, kLoopNameMax);
    }
    // An entry longer than the longest sound a buffer takes is damage and is not read.
    const ArchiveSlot& slot = e.archives[found->archive];
    // Checked against the slot's size table before reading, so an oversized entry is never loaded
    // into memory.
    if (slot.sizes[static_cast<size_t>(found->index)] > kWadyHeaderSize + kMaxWadyPcmBytes) {
        std::fprintf(stderr, "tavrin: sound %s not played: its entry in %s is too large\n",
                     Cp932ToUtf8(upper).c_str(), slot.fileName.c_str());
        return 1;
    }
    std::optional<Bytes> data;
    try {
        // Reading allocates the whole entry; running out of memory skips this sound rather than
        // ending the program.
        data = ReadEntry(slot, found->index);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tavrin: sound %s not played: not enough memory to read it\n",
                     Cp932ToUtf8(upper).c_str());
        return 1;
    }
    if (!data) return 1;
    // 0 is returned once the entry was read, even if PlaySoundEntry then rejects it as not WADY or
    // undecodable.
    PlaySoundEntry(e, *data, channel);
    return 0;
}

void PlaySoundEntry(TForm1& e, ByteSpan entry, int channel) {
    if (!e.sound.ready || !IsWady(entry)) return;
    // Animation sounds decode with the Step codec; every other channel uses Ramp.
    const WadyCodec codec = channel == kAnimationChannel ? WadyCodec::Step : WadyCodec::Ramp;
    AudioDevice& audio = Audio(e);
    try {
        auto sound = DecodeWadyEntry(entry, codec);
        if (!sound) {
            std::fprintf(stderr, "tavrin: sound not played: %s\n", sound.error().c_str());
            return;
        }
        // The old sound is stopped only after decoding succeeded, so an undecodable entry leaves
        // the channel's current sound playing.
        StopChannel(e, channel);
        // If the device refuses the buffer the channel stays empty, since its old buffer was
        // already released.
        if (!audio.CreateBuffer(channel, sound->format, sound->samples)) return;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tavrin: sound not played: not enough memory to decode it\n");
        return;
    }
    // Rewinding and setting the volume come before Play, so the sound starts at its first sample
    // and at its category's level.
    audio.SetPlayPosition(channel, 0);
    audio.SetVolume(channel, ChannelVolume(e, channel));
    audio.Play(channel, channel == kLoopChannel);
}

void StopChannel(TForm1& e, int channel) {
    AudioDevice& audio = Audio(e);
    // A channel without a buffer has nothing to stop; a playing one is stopped before its buffer
    // is released.
    if (!audio.HasBuffer(channel)) return;
    if (audio.IsPlaying(channel)) audio.Stop(channel);
    audio.ReleaseBuffer(channel);
}

bool VoicePlaying(const TForm1& e) {
    return e.sound.ready && e.platform.Audio().IsPlaying(kVoiceChannel);
}

void StopVoice(TForm1& e) {
    StopChannel(e, kVoiceChannel);
}

void StopLoopSound(TForm1& e) {
    StopChannel(e, kLoopChannel);
    e.sound.LoopSoundName.clear();
}

void ApplyVolumes(TForm1& e) {
    if (!e.sound.ready) return;
    AudioDevice& audio = Audio(e);
    audio.SetPrimaryVolume(e.sound.overallVolume);
    // Channel 5, the animation channel, is not in this list, so its volume stays as it was when
    // its sound started.
    for (int channel : {0, 1, 2, 3, 4, 6, 7}) {
        if (audio.HasBuffer(channel)) audio.SetVolume(channel, ChannelVolume(e, channel));
    }
}

void SoundFocusChanged(TForm1& e, bool active) {
    if (!e.sound.ready) return;
    // Pauses only when the window loses the focus and DirectSoundGlobal is 0; regaining the focus
    // always unpauses.
    Audio(e).SetPaused(!active && e.settings.DirectSoundGlobal == 0);
}

std::optional<std::string> EffectNameAfterCategories(const SettingsMirror& s, std::string name) {
    // Names shorter than four characters or not starting with "SEH" pass unchanged.
    if (name.size() < 4 || name.compare(0, 3, "SEH") != 0) return name;
    // The fourth character picks the category; digits 0 to 4 are checked against SE, any other
    // character passes.
    const int d = name[3] - '0';
    if (d >= 0 && d <= 4 && s.SE[static_cast<size_t>(d)] == 0) return std::nullopt;
    constexpr size_t kLevelDigit = 8;  // the ninth character
    constexpr size_t kLevel = 10;      // the eleventh
    // Only category 4 names of at least eleven characters are raised; in "SEH4ABCD2X5" the ninth
    // character '2' picks SE_LVL[1], and an offset of 2 turns the eleventh character '5' into '7',
    // adding modulo 256 so a negative offset lowers it.
    if (d == 4 && name.size() > kLevel && name[kLevelDigit] >= '1' && name[kLevelDigit] <= '5') {
        const int32_t offset = s.SE_LVL[static_cast<size_t>(name[kLevelDigit] - '1')];
        name[kLevel] = static_cast<char>(static_cast<uint8_t>(name[kLevel]) +
                                         static_cast<uint8_t>(static_cast<uint32_t>(offset)));
    }
    return name;
}

void SelectMusic(TForm1& e, int32_t n) {
    // A negative n asks for a fade of -n per tick with track 0 as the requested track; negating in
    // 64 bits keeps INT32_MIN from overflowing.
    int64_t fade = 0;
    if (n < 0) {
        fade = -int64_t{n};
        n = 0;
    }
    Variables& v = e.vars;
    // The request is stored even when nothing else changes, so ChangeMusicSetting can restart it
    // later.
    v.S[sv::kMusicRequested] = n;
    // Asking for the track already current does nothing, so a repeated "music " does not restart
    // it.
    if (n == v.S[sv::kMusicCurrent]) return;
    // With music switched off, BGM 1 records track 0 as current and any other non-zero value
    // records n, without playing anything.
    if (e.settings.BGM != 0) {
        v.S[sv::kMusicCurrent] = e.settings.BGM == 1 ? 0 : n;
        return;
    }
    if (n > 0) {
        char name[16];
        // n = 7 gives "M07"; numbers from 100 up give three or more digits.
        std::snprintf(name, sizeof name, "M%02d", n);
        const ArchiveSlot& bgm = e.archives[ArchiveId::Bgm];
        const int index = FindEntry(bgm, name);
        // A track missing from the archive leaves the old music playing, yet n still becomes the
        // current track below.
        if (index >= 0) {
            StartMusic(e, bgm.path, bgm.offsets[static_cast<size_t>(index)]);
        }
    } else if (fade > 0) {
        MusicStream& m = e.sound.music;
        m.fading = true;
        m.fadeVolume = m.volume;
        // The fade starts from the music's current volume; the step is clamped into int32 range.
        m.fadeStep = static_cast<int32_t>(std::min<int64_t>(fade, INT32_MAX));
    } else {
        StopMusic(e);
    }
    v.S[sv::kMusicCurrent] = n;
}

int StartMusic(TForm1& e, const std::filesystem::path& file, uint64_t offset, MusicSource source) {
    try {
        return OpenAndStartMusic(e, file, offset, source);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tavrin: music not played: not enough memory to stream it\n");
        // After running out of memory the file, decoder and music buffer are all released, so no
        // half-started stream remains.
        CloseMusicSource(e.sound.music);
        StopChannel(e, kMusicChannel);
        return 1;
    }
}

namespace {

int OpenAndStartMusic(TForm1& e, const std::filesystem::path& file, uint64_t offset,
                      MusicSource source) {
    if (!e.sound.ready) return 1;
    MusicStream& m = e.sound.music;
    // New music starts at the Vol3 setting and cancels any fade in progress.
    m.volume = e.settings.Vol3;
    m.fading = false;
    StopChannel(e, kMusicChannel);
    // Both music channels are freed before the new stream opens.
    StopChannel(e, kReservedMusicChannel);
    CloseMusicSource(m);

    m.file.open(file, std::ios::binary);
    if (!m.file) return 1;
    m.file.seekg(0, std::ios::end);
    // tellg answers -1 on failure, clamped to a size of 0.
    m.fileSize = static_cast<uint64_t>(std::max<std::streamoff>(m.file.tellg(), 0));
    uint8_t header[kWadyHeaderSize];
    // A header that cannot be read whole, including an offset past the end of the file, stops
    // here.
    if (FileReader(m.file)(offset, header) != kWadyHeaderSize) {
        CloseMusicSource(m);
        return 1;
    }
    auto decoder = WadyMusicStream::Open(header, offset, m.fileSize);
    if (!decoder) {
        // Only data that looks like WADY reports why it failed; other data fails silently.
        if (IsWady(header))
            std::fprintf(stderr, "tavrin: music not played: %s\n", decoder.error().c_str());
        CloseMusicSource(m);
        return 1;
    }
    m.decoder = std::move(*decoder);
    m.source = source;

    AudioDevice& audio = Audio(e);
    // The buffer is created silent at its full size, BufferBytes / 2 samples, and then filled one
    // segment at a time.
    const std::vector<int16_t> silence(m.decoder->BufferBytes() / 2, 0);
    if (!audio.CreateBuffer(kMusicChannel, m.decoder->Format(), silence)) {
        CloseMusicSource(m);
        return 1;
    }
    // Every segment is filled before Play, so the first pass through the loop is continuous music.
    for (int segment = 0; segment < static_cast<int>(kMusicSegments); ++segment) {
        FillSegment(e, segment);
    }
    audio.SetPlayPosition(kMusicChannel, 0);
    audio.SetVolume(kMusicChannel, m.volume);
    audio.Play(kMusicChannel, true);
    // The first refill is segment 0, rewritten once playback has moved past it.
    m.nextSegment = 0;
    return 0;
}

}  // namespace

void RefillMusic(TForm1& e) {
    SoundState& s = e.sound;
    if (!s.ready) return;
    AudioDevice& audio = Audio(e);
    if (!audio.HasBuffer(kMusicChannel)) return;
    MusicStream& m = s.music;
    if (m.fading) {
        // The step is subtracted each tick, clamped at INT32_MIN; from -1000 with a step of 500
        // the volume goes -1500, -2000, -2500, -3000, and on the fifth tick -3500 falls below
        // kQuietestVolume and stops the music.
        m.fadeVolume =
            static_cast<int32_t>(std::max<int64_t>(int64_t{m.fadeVolume} - m.fadeStep, INT32_MIN));
        if (m.fadeVolume < kQuietestVolume) {
            StopMusic(e);
            // Cleared here as well, because StopMusic returns early without a source.
            m.fading = false;
            return;
        }
        m.volume = m.fadeVolume;
        audio.SetVolume(kMusicChannel, m.volume);
    }
    if (!m.decoder) return;
    const uint32_t segmentBytes = m.decoder->SegmentBytes();
    // The segment now playing is the position divided by the segment size, capped at the last one;
    // with 44100-byte segments, position 100000 is segment 2.
    const int played = static_cast<int>(
        std::min<uint32_t>(audio.PlayPosition(kMusicChannel) / segmentBytes, kMusicSegments - 1));
    // The quarters from the next one to refill up to (not including) the one playing have
    // been heard; refill them with what follows.
    while (played != m.nextSegment) {
        // With four segments, nextSegment 3 and segment 1 playing, segments 3 and 0 are refilled
        // and the loop stops at 1.
        FillSegment(e, m.nextSegment);
        m.nextSegment = (m.nextSegment + 1) % static_cast<int>(kMusicSegments);
    }
}

void StopMusic(TForm1& e) {
    MusicStream& m = e.sound.music;
    // With no source open the music channel is left alone.
    if (m.source == MusicSource::None) return;
    CloseMusicSource(m);
    m.fading = false;
    StopChannel(e, kMusicChannel);
}

void ChangeMusicSetting(TForm1& e, int bgm) {
    // Kept because SelectMusic(0) overwrites the requested track.
    const int32_t requested = e.vars.S[sv::kMusicRequested];
    // Selecting 0 first makes the current track 0, so the second call sees a change and applies
    // the requested track under the new BGM setting.
    SelectMusic(e, 0);
    e.settings.BGM = bgm;
    SelectMusic(e, requested);
    e.vars.S[sv::kMusicRequested] = requested;
}

CommandResult CommandMusic(TForm1& e, const CommandCall& call) {
    // The decimal argument goes straight to SelectMusic, so a negative value starts a fade.
    SelectMusic(e, ReadDecimal(call.argument));
    return CommandResult::Continue;
}

void PlayEffect(TForm1& e, std::string_view name) {
    // A category switched off yields nullopt and nothing plays.
    if (auto played = EffectNameAfterCategories(e.settings, SjisUpper(name))) {
        PlayByName(e, *played);
    }
}

CommandResult CommandSoundEffect(TForm1& e, const CommandCall& call) {
    PlayEffect(e, call.argument);
    return CommandResult::Continue;
}

CommandResult CommandSoundEffectOff(TForm1& e, const CommandCall&) {
    StopLoopSound(e);
    return CommandResult::Continue;
}

void ClickCutsVoice(TForm1& e) {
    if (e.settings.CVABORT != 0) StopVoice(e);
}

void StopMusicAsTrackZero(TForm1& e) {
    // SelectMusic(0) records track 0 but does not stop anything when 0 was already current or
    // music is switched off; StopMusic then ends whatever stream is open, an animation's included.
    SelectMusic(e, 0);
    StopMusic(e);
}

}  // namespace tavrin
