#pragma once

// When each frame of a movie is shown, from the stamps its stream gives. A stamp is trusted
// while it moves forward by no more than a real movie holds one picture; a damaged stamp (one
// that goes back, or leaps seconds ahead) costs one frame period instead of freezing the
// picture for the leap or racing through the frames after it.

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tavrin {

// The longest a frame is held on its stamp's word. Movies are made at a steady rate; a still of
// two seconds is already far beyond any frame of one.
inline constexpr int64_t kMostFrameGapMs = 2000;

class MovieFrameTimes {
  public:
    // The time (ms from the movie's start) of the next decoded frame. `stampMs` is its stamp
    // relative to the stream's start, or nothing when the stream gives none; `frameMs` is one
    // frame's duration at the stream's rate.
    uint32_t Next(std::optional<int64_t> stampMs, uint32_t frameMs) {
        int64_t step = frameMs;
        bool trusted = false;
        if (!started_) {
            trusted = stampMs && *stampMs >= 0 && *stampMs <= kMostFrameGapMs;
            step = trusted ? *stampMs : 0;
        } else if (stampMs) {
            int64_t gap = 0;
            trusted = !__builtin_sub_overflow(*stampMs, lastStampMs_, &gap) && gap >= 0 &&
                      gap <= kMostFrameGapMs;
            if (trusted) step = gap;
        }
        // An untrusted stamp is not taken as the next one's reference: the stamps after one
        // damaged stamp go on from where the frames are.
        lastStampMs_ = trusted ? *stampMs : lastStampMs_ + step;
        lastMs_ = static_cast<uint32_t>(std::min<int64_t>(int64_t{lastMs_} + step, UINT32_MAX));
        started_ = true;
        return lastMs_;
    }

  private:
    bool started_ = false;
    int64_t lastStampMs_ = 0;  // the stamp the last frame's time stands for
    uint32_t lastMs_ = 0;
};

}  // namespace tavrin
