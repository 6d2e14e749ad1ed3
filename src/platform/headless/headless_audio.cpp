#include "platform/headless/headless_audio.h"

namespace tavrin {

void HeadlessAudio::Catch(Mixer& mixer) {
    elapsedMs_ += clock_ - last_;
    last_ = clock_;
    // Whole output frames since the start, so no rounding accumulates.
    const uint64_t frames = elapsedMs_ * kOutputRate / 1000;
    mixer.Advance(frames - framesDone_);
    framesDone_ = frames;
}

}  // namespace tavrin
