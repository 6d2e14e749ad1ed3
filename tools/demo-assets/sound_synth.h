#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

struct Sound {
    std::string name;  // entry name
    int rate = 22050;
    std::vector<int16_t> samples;  // mono
    // Music loops from here (in samples) to the end; written as a smpl chunk as well.
    int64_t loopStart = -1;
};

// All music tracks start their loop at this sample, so one packing command fits them all.
inline constexpr int kMusicRate = 22050;
inline constexpr int64_t kMusicLoopStart = 2 * kMusicRate;

std::vector<Sound> SynthMusic();
// One track of the music by its name (M01, M02, M03); an empty sound for another name.
Sound SynthMusicTrack(std::string_view name);
// One-shot effects and the system sounds SSE01..SSE11.
std::vector<Sound> SynthEffects();
// Effects that loop (they go into the archive whose sounds the engine loops).
std::vector<Sound> SynthLoops();

// A voice line: the clip's name, its speaker (from the name's letters) and the words spoken.
struct VoiceLine {
    std::string name;
    std::string text;  // UTF-8
};

// Finds every "voice" command and tag in the script sources and the text line it speaks.
std::vector<VoiceLine> FindVoiceLines(const std::filesystem::path& scriptDir);
// Formant-style synthetic speech: one pitched, shaped syllable per kana.
Sound SynthVoice(const VoiceLine& line);

bool WriteWav(const Sound& sound, const std::filesystem::path& file);

}  // namespace demo
