#pragma once

// Movie playback shared by both backends: frames scaled into the 800x600 game screen with their
// aspect kept, the sound track resampled to 16-bit stereo for the mixer. The decoding itself
// (FFmpeg) is in the movie decoder module, loaded when the first movie is opened.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/graphics/surface.h"
#include "platform/audio_device.h"
#include "platform/movie/movie_module_abi.h"
#include "platform/movie_player.h"

namespace tavrin {

inline constexpr uint32_t kMovieAudioRate = 44100;
// Longer sound tracks are cut here: the track is decoded whole when the movie opens.
inline constexpr uint32_t kMovieAudioMaxSeconds = 600;

class MovieDecoder {
  public:
    // Nothing, and the reason in error, when the file cannot be opened or has no decodable video,
    // or when the decoder module cannot be loaded.
    static std::unique_ptr<MovieDecoder> Open(const std::filesystem::path& file,
                                              std::string& error);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Decodes on to the frame shown `ms` after the start and scales it into target (resized to
    // 800x600; black outside the picture). False when no new frame became due.
    bool ShowFrameAt(uint32_t ms, Surface& target);
    // True once every frame has been decoded and the last one's time has passed.
    bool EndedAt(uint32_t ms) const;
    // The sound track as 16-bit stereo at kMovieAudioRate; empty when there is none.
    std::span<const int16_t> Audio() const;

  private:
    MovieDecoder(const TavrinMovieModule& module, TavrinMovie* movie)
        : module_(module), movie_(movie) {}
    const TavrinMovieModule& module_;
    TavrinMovie* movie_;
};

// The player both backends use: the clock is the platform's tick count; the sound plays on one
// buffer of the platform's sound device.
class FfmpegMoviePlayer : public MoviePlayer {
  public:
    // audio is asked for the device only when a movie with sound starts.
    FfmpegMoviePlayer(std::function<AudioDevice&()> audio, int audioBuffer,
                      std::function<uint32_t()> clock);
    ~FfmpegMoviePlayer() override;

    bool Open(const std::filesystem::path& file) override;
    void Play(int32_t volume) override;
    bool Playing() override;
    void Stop() override;
    void Close() override;
    bool PanelShown() const override { return shown_; }
    const Surface& Panel() const override { return panel_; }

    // Decodes the frame due now; the backends call it whenever they dispatch events or show
    // the screen. True when the panel changed.
    bool Update();

  private:
    std::function<AudioDevice&()> audio_;
    int audioBuffer_;
    bool sound_ = false;
    std::function<uint32_t()> clock_;
    std::unique_ptr<MovieDecoder> movie_;
    Surface panel_;
    bool shown_ = false;
    bool playing_ = false;
    uint32_t start_ = 0;
};

}  // namespace tavrin
