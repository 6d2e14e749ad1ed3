/*
 * Implements the mixer declared in its header. Each slot in the fixed array of buffers keeps its
 * 16-bit samples, a play position in frames as 32.32 fixed point, and a step per output frame
 * derived from its rate and the output rate. Control calls such as Create, Play, SetVolume and
 * Write reach a slot through Get, which rejects ids out of range and slots never created. Mix sums
 * every playing buffer into a 32-bit accumulator, using linear interpolation and the product of
 * buffer and primary gain, then saturates the sum to 16 bits. Advance moves the same positions on
 * without producing output. Both paths end each step in Settle, which wraps a looping buffer and
 * stops any other at its end.
 */
#include "core/sound/mixer.h"

#include <algorithm>
#include <cmath>

namespace tavrin {
namespace {

// Each frame count carries 32 bits of fraction below it; MixBuffer keeps the top 15 of them as its
// interpolation weight.
constexpr int kFractionBits = 32;
// Positions move by at most this many output frames per step of Advance, so that the product
// with the rate step stays far inside 64 bits however long the virtual clock jumped.
constexpr uint64_t kAdvanceChunk = uint64_t{1} << 20;

}  // namespace

// Example: -2000 gives 32768 × 10^-1 ≈ 3277, about a tenth of unity. Volumes at or past either end
// skip pow, so the limits come out exactly 0 and 32768.
int32_t GainOfVolume(int32_t v) {
    if (v <= kVolumeSilence) return 0;
    if (v >= kVolumeMax) return kUnityGain;
    return static_cast<int32_t>(std::lround(kUnityGain * std::pow(10.0, v / 2000.0)));
}

// An output rate of 0 is raised to 1, so the step division in Create never divides by zero.
Mixer::Mixer(uint32_t outputRate) : outputRate_(std::max<uint32_t>(outputRate, 1)) {}

Mixer::Buffer* Mixer::Get(int id) {
    if (id < 0 || id >= kSoundBufferCount) return nullptr;
    Buffer& b = buffers_[static_cast<size_t>(id)];
    return b.present ? &b : nullptr;
}

const Mixer::Buffer* Mixer::Get(int id) const {
    // Shares the bounds and presence checks of the non-const overload; nothing is written through
    // the cast.
    return const_cast<Mixer*>(this)->Get(id);
}

bool Mixer::Create(int id, const PcmFormat& format, std::span<const int16_t> pcm) {
    if (id < 0 || id >= kSoundBufferCount || !IsPlayableFormat(format)) return false;
    Buffer& b = buffers_[static_cast<size_t>(id)];
    // Resetting the whole slot clears position, playing, looping and volume, so a recreated id
    // starts stopped at 0 and at full volume.
    b = Buffer{};
    b.present = true;
    b.format = format;
    // A trailing partial frame is dropped: 5 stereo samples make 2 frames, and only the first 4
    // samples are kept.
    b.frames = pcm.size() / format.channels;
    b.samples.assign(pcm.begin(), pcm.begin() + static_cast<ptrdiff_t>(b.frames * format.channels));
    // Rounded up, so that a sound never outlasts its real length (a voice ends on the output
    // frame where it should).
    b.step = ((uint64_t{format.sampleRate} << kFractionBits) + outputRate_ - 1) / outputRate_;
    return true;
}

void Mixer::Release(int id) {
    if (Buffer* b = Get(id)) *b = Buffer{};
}

bool Mixer::Has(int id) const {
    return Get(id) != nullptr;
}

void Mixer::Play(int id, bool looping) {
    Buffer* b = Get(id);
    // An empty buffer is never marked playing.
    if (!b || b->frames == 0) return;
    // A finished one-shot buffer starts again from its beginning, as a static buffer does.
    if (b->position >= b->frames << kFractionBits) b->position = 0;
    b->playing = true;
    b->looping = looping;
}

void Mixer::Stop(int id) {
    if (Buffer* b = Get(id)) b->playing = false;
}

bool Mixer::Playing(int id) const {
    const Buffer* b = Get(id);
    return b && b->playing;
}

uint32_t Mixer::Position(int id) const {
    const Buffer* b = Get(id);
    if (!b) return 0;
    // The frame is clamped to the buffer's length. For 16-bit stereo (4 bytes a frame), frame 100
    // reads as byte 400.
    const uint64_t frame = std::min(b->position >> kFractionBits, b->frames);
    return static_cast<uint32_t>(frame * b->format.BlockAlign());
}

void Mixer::SetPosition(int id, uint32_t bytes) {
    Buffer* b = Get(id);
    if (!b) return;
    // Bytes round down to a whole frame and clamp to the end, and the fraction is cleared: 402
    // bytes in stereo becomes frame 100.
    const uint64_t frame = std::min<uint64_t>(bytes / b->format.BlockAlign(), b->frames);
    b->position = frame << kFractionBits;
}

void Mixer::SetVolume(int id, int32_t v) {
    if (Buffer* b = Get(id)) {
        // The clamped attenuation is stored and its gain derived once here, so mixing only
        // multiplies.
        b->volume = std::clamp(v, kVolumeSilence, kVolumeMax);
        b->gain = GainOfVolume(b->volume);
    }
}

int32_t Mixer::Volume(int id) const {
    const Buffer* b = Get(id);
    return b ? b->volume : kVolumeSilence;
}

void Mixer::SetPrimaryVolume(int32_t v) {
    primaryVolume_ = std::clamp(v, kVolumeSilence, kVolumeMax);
    primaryGain_ = GainOfVolume(primaryVolume_);
}

bool Mixer::Write(int id, uint32_t byteOffset, std::span<const int16_t> samples) {
    Buffer* b = Get(id);
    if (!b || samples.size() > b->samples.size()) return false;
    const size_t size = b->samples.size();
    // The byte offset becomes a sample index that wraps at the buffer's size. With 1000 samples,
    // byte 2100 starts at sample 50, and a write running past the end continues at sample 0.
    size_t at = (byteOffset / 2) % size;
    size_t done = 0;
    while (done < samples.size()) {
        const size_t n = std::min(samples.size() - done, size - at);
        std::copy_n(samples.begin() + static_cast<ptrdiff_t>(done), n,
                    b->samples.begin() + static_cast<ptrdiff_t>(at));
        done += n;
        at = 0;
    }
    return true;
}

bool Mixer::Settle(Buffer& b) {
    const uint64_t end = b.frames << kFractionBits;
    if (b.position < end) return true;
    if (b.looping && end > 0) {
        // A looping buffer keeps its overshoot: with an end of 100 frames and a position of 103.5,
        // it continues at 3.5. The end > 0 test keeps the modulo off zero.
        b.position %= end;
        return true;
    }
    // Pinning the position at the end makes Position report the full length and lets Play
    // recognise a finished one-shot.
    b.position = end;
    b.playing = false;
    return false;
}

void Mixer::AdvanceBuffer(Buffer& b, uint64_t outputFrames) {
    uint64_t left = outputFrames;
    while (left > 0) {
        // The position moves in chunks so that Settle can wrap or stop the buffer between them;
        // once the buffer stops, the loop ends.
        const uint64_t n = std::min(left, kAdvanceChunk);
        b.position += b.step * n;
        left -= n;
        if (!Settle(b)) break;
    }
}

void Mixer::Advance(uint64_t outputFrames) {
    for (Buffer& b : buffers_) {
        if (b.present && b.playing) AdvanceBuffer(b, outputFrames);
    }
}

void Mixer::MixBuffer(Buffer& b, int32_t gain, size_t frames) {
    const int16_t* s = b.samples.data();
    const size_t channels = b.format.channels;
    // Mix skips empty buffers, so frames is at least 1 here.
    const uint64_t last = b.frames - 1;
    int32_t* acc = accumulator_.data();
    for (size_t i = 0; i < frames; ++i) {
        const uint64_t frame = b.position >> kFractionBits;
        // Linear interpolation towards the next frame (the first again when looping).
        const uint64_t next = frame < last ? frame + 1 : (b.looping ? 0 : frame);
        // Example: s0 = 100 and s1 = 200 with the fraction at one half (frac 0x4000) give 100 +
        // ((100 × 16384) >> 15) = 150.
        const auto frac = static_cast<int32_t>((b.position >> (kFractionBits - 15)) & 0x7FFF);
        for (size_t c = 0; c < 2; ++c) {
            // A mono buffer feeds the same sample to both output channels.
            const size_t ch = channels == 2 ? c : 0;
            const int32_t s0 = s[frame * channels + ch];
            const int32_t s1 = s[next * channels + ch];
            const int32_t value = s0 + (((s1 - s0) * frac) >> 15);
            acc[2 * i + c] += (value * gain) >> 15;
        }
        b.position += b.step;
        // A one-shot that ends mid-block stops contributing; the rest of the block keeps what the
        // other buffers add.
        if (!Settle(b)) return;
    }
}

void Mixer::Mix(std::span<int16_t> out) {
    const size_t frames = out.size() / 2;
    // The accumulator only grows, so a steady block size allocates once.
    if (accumulator_.size() < frames * 2) accumulator_.resize(frames * 2);
    std::fill_n(accumulator_.begin(), frames * 2, 0);
    for (Buffer& b : buffers_) {
        if (!b.present || !b.playing || b.frames == 0) continue;
        // Buffer and primary gain multiply in fixed point: two gains of 3277 (-20 dB each) give
        // 327, about -40 dB.
        const int32_t gain = static_cast<int32_t>((int64_t{b.gain} * primaryGain_) >> 15);
        if (gain == 0) {
            // Silent buffers still move on, so their status and position stay true.
            AdvanceBuffer(b, frames);
            continue;
        }
        MixBuffer(b, gain, frames);
    }
    // Saturating: several loud buffers clip instead of wrapping around.
    for (size_t i = 0; i < frames * 2; ++i) {
        out[i] = static_cast<int16_t>(std::clamp(accumulator_[i], -32768, 32767));
    }
}

}  // namespace tavrin
