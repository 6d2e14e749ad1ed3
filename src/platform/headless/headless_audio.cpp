#include "platform/headless/headless_audio.h"

#include "core/common/ticks.h"

namespace tavrin {

void HeadlessAudio::Catch(Mixer& mixer, bool paused) {
    // A clock that reads behind the last reading has not moved.
    const int32_t passed = TicksBetween(last_, clock_);
    if (passed > 0) {
        elapsedMs_ += static_cast<uint32_t>(passed);
        last_ = clock_;
    }
    // Whole output frames since the start, so no rounding accumulates.
    const uint64_t frames = elapsedMs_ * kOutputRate / 1000;
    const uint64_t due = frames - framesDone_;
    framesDone_ = frames;
    if (!recording_) {
        if (!paused) mixer.Advance(due);
        return;
    }
    // Silence while paused: resize fills with zeros.
    const size_t start = recorded_.size();
    recorded_.resize(start + static_cast<size_t>(due) * 2);
    if (!paused) mixer.Mix(std::span(recorded_).subspan(start));
}

}  // namespace tavrin
