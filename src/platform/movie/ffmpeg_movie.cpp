/*
 * Connects the game's movie player to the decoder module: MovieDecoder wraps one opened movie
 * through the module's function table, and FfmpegMoviePlayer drives it from the injected tick
 * clock. Open must come before Play, which records the start tick, shows the first frame and hands
 * the whole decoded sound track to one buffer of the audio device. Update and Playing then decode
 * the frame due at the elapsed time until the decoder reports the end. Stop releases the sound
 * buffer only if Play created it, and Close also drops the decoder and hides the panel.
 */
#include "platform/movie/ffmpeg_movie.h"

#include <algorithm>
#include <cstdio>

#include "core/common/ticks.h"
#include "platform/movie/movie_module.h"

namespace tavrin {
namespace {

constexpr int kPanelWidth = 800;
constexpr int kPanelHeight = 600;

}  // namespace

std::unique_ptr<MovieDecoder> MovieDecoder::Open(const std::filesystem::path& file,
                                                 std::string& error) {
    // Checked before the decoder module is loaded, and so that a pipe or a device is never read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "not a file";
        return nullptr;
    }
    const TavrinMovieModule* module = SharedMovieModule(error);
    if (!module) return nullptr;
    // Zeroed so that a module that fails without writing a reason leaves reason[0] at 0 and the
    // fallback text is used.
    char reason[256] = {};
    TavrinMovie* movie =
        module->open(file.c_str(), kMovieAudioRate, kMovieAudioMaxSeconds, reason, sizeof reason);
    if (!movie) {
        error = reason[0] ? reason : "cannot be opened";
        return nullptr;
    }
    return std::unique_ptr<MovieDecoder>(new MovieDecoder(*module, movie));
}

MovieDecoder::~MovieDecoder() {
    module_.close(movie_);
}

bool MovieDecoder::ShowFrameAt(uint32_t ms, Surface& target) {
    // The module writes kPanelWidth by kPanelHeight pixels at the target's stride, so the surface
    // must have exactly that size before Row(0) and Stride() are read.
    if (target.Width() != kPanelWidth || target.Height() != kPanelHeight)
        target.Resize(kPanelWidth, kPanelHeight);
    return module_.show_frame_at(movie_, ms, target.Row(0), kPanelWidth, kPanelHeight,
                                 target.Stride()) != 0;
}

bool MovieDecoder::EndedAt(uint32_t ms) const {
    return module_.ended_at(movie_, ms) != 0;
}

std::span<const int16_t> MovieDecoder::Audio() const {
    size_t count = 0;
    const int16_t* samples = module_.audio(movie_, &count);
    return {samples, count};
}

FfmpegMoviePlayer::FfmpegMoviePlayer(std::function<AudioDevice&()> audio, int audioBuffer,
                                     std::function<uint32_t()> clock)
    : audio_(audio), audioBuffer_(audioBuffer), clock_(std::move(clock)) {}

FfmpegMoviePlayer::~FfmpegMoviePlayer() {
    Close();
}

// Closing first releases any earlier movie's sound buffer and decoder; a refusal is reported on
// stderr with the decoder's reason.
bool FfmpegMoviePlayer::Open(const std::filesystem::path& file) {
    Close();
    std::string error;
    movie_ = MovieDecoder::Open(file, error);
    if (!movie_) {
        std::fprintf(stderr, "tavrin: movie %s not played: %s\n", file.string().c_str(),
                     error.c_str());
        return false;
    }
    return true;
}

void FfmpegMoviePlayer::Play(int32_t volume) {
    if (!movie_) return;
    start_ = clock_();
    shown_ = true;
    playing_ = true;
    panel_.Resize(800, 600);
    movie_->ShowFrameAt(0, panel_);
    const auto pcm = movie_->Audio();
    if (pcm.empty()) return;
    AudioDevice& audio = audio_();
    if (audio.Ready() && audio.CreateBuffer(audioBuffer_, PcmFormat{2, kMovieAudioRate}, pcm)) {
        audio.SetVolume(audioBuffer_, volume);
        audio.Play(audioBuffer_, false);
        sound_ = true;
    }
}

bool FfmpegMoviePlayer::Update() {
    if (!movie_ || !playing_) return false;
    // A negative elapsed time is clamped to 0 before the unsigned cast, which would otherwise turn
    // it into a time far past the movie's end.
    const auto now = static_cast<uint32_t>(std::max(TicksBetween(start_, clock_()), 0));
    const bool changed = movie_->ShowFrameAt(now, panel_);
    if (movie_->EndedAt(now)) playing_ = false;
    return changed;
}

// Polling Playing also advances the movie, so a caller that never calls Update still sees playing_
// turn false at the end.
bool FfmpegMoviePlayer::Playing() {
    Update();
    return playing_;
}

void FfmpegMoviePlayer::Stop() {
    playing_ = false;
    // Only a buffer that Play created is stopped and released, and the audio callback is not
    // invoked for a movie without sound.
    if (!sound_) return;
    sound_ = false;
    AudioDevice& audio = audio_();
    if (audio.HasBuffer(audioBuffer_)) {
        audio.Stop(audioBuffer_);
        audio.ReleaseBuffer(audioBuffer_);
    }
}

void FfmpegMoviePlayer::Close() {
    Stop();
    movie_.reset();
    shown_ = false;
}

}  // namespace tavrin
