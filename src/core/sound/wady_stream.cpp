/*
 * Streams a step-codec WADY music entry from an archive through a caller-supplied reader. Open
 * checks the header, cuts the data to whole frames within the source, rounds the loop start down
 * to a frame, and picks a resident stretch: the whole entry, else the loop, else none. Decode
 * moves readPosition_ from dataStart_ towards end_, decoding from the resident copy when the
 * position lies inside it and otherwise through the one-second codes_ buffer. At end_ it jumps to
 * loop_ and takes the stored loop values as the running state.
 */
#include "core/sound/wady_stream.h"

#include <algorithm>

namespace tavrin {

Result<WadyMusicStream> WadyMusicStream::Open(ByteSpan header, uint64_t entryOffset,
                                              uint64_t sourceSize) {
    const auto h = ParseWadyHeader(header);
    if (!h) return Error{"not a WADY entry"};
    auto format = WadyPlaybackFormat(*h, WadyCodec::Step);
    if (!format) return Error{format.error()};
    // Rate times channels must fit one second of codes: 44100 Hz stereo is 88200 and passes, while
    // 48000 Hz stereo is 96000 and is refused.
    if (h->sampleRate == 0 || uint64_t{h->sampleRate} * h->channels > kMaxMusicSamplesPerSecond) {
        return Error{"music rate outside 1 Hz to 44.1 kHz stereo"};
    }
    WadyMusicStream s;
    s.scale_ = h->scale;
    s.channels_ = h->channels;
    s.rate_ = h->sampleRate;
    s.format_ = *format;
    s.dataStart_ = entryOffset + kWadyHeaderSize;
    // A data start at or past sourceSize means the header is the last thing in the source, so
    // there is nothing to decode.
    if (s.dataStart_ >= sourceSize) return Error{"no music data"};
    // Whole frames only, so the channels never swap places at a repeat.
    const uint64_t length = std::min<uint64_t>(h->dataLength, sourceSize - s.dataStart_);
    const uint64_t frames = length / h->channels;
    if (frames == 0) return Error{"no music data"};
    s.end_ = s.dataStart_ + frames * h->channels;
    // Rounds the loop start down to a frame boundary: with 2 channels a loopStart of 7 becomes 6.
    uint64_t loopStart = h->loopStart - h->loopStart % h->channels;
    s.loopValues_ = h->loopValues;
    // A loop start past the data falls back to repeating from the start, with zeroed running
    // values.
    if (loopStart >= frames * h->channels) {
        loopStart = 0;
        s.loopValues_ = {};
    }
    s.loop_ = s.dataStart_ + loopStart;
    s.readPosition_ = s.dataStart_;
    s.codes_.resize(size_t{s.rate_} * s.channels_);
    // Whole data that fits one second of codes is resident; failing that, the stretch from loop_
    // to end_ if it fits; otherwise nothing, marked by end_. At 22050 Hz mono, 20000 bytes of data
    // are wholly resident.
    if (s.end_ - s.dataStart_ <= s.codes_.size()) {
        s.residentStart_ = s.dataStart_;
    } else if (s.end_ - s.loop_ <= s.codes_.size()) {
        s.residentStart_ = s.loop_;
    } else {
        s.residentStart_ = s.end_;
    }
    return s;
}

bool WadyMusicStream::LoadResident(const SourceReader& read) {
    // The read happens at most once; later calls only report whether it worked.
    if (residentLoaded_) return !resident_.empty();
    residentLoaded_ = true;
    if (residentStart_ >= end_) return false;
    resident_.resize(static_cast<size_t>(end_ - residentStart_));
    if (read(residentStart_, resident_) != resident_.size()) {
        // The source changed under us: read piece by piece, which copes with short reads.
        resident_.clear();
        // Moving residentStart_ to end_ keeps Decode off the resident path from now on, so
        // everything goes through codes_.
        residentStart_ = end_;
        return false;
    }
    return true;
}

void WadyMusicStream::Decode(const SourceReader& read, std::span<int16_t> out) {
    size_t done = 0;
    // Set whenever codes are decoded and cleared at each jump to the loop; a second jump with
    // nothing decoded in between stops the loop and leaves the rest silent.
    bool progressed = true;
    while (done < out.size()) {
        if (readPosition_ >= end_) {
            // Nothing came since the last repeat: the source is gone; play silence.
            if (!progressed) break;
            progressed = false;
            readPosition_ = loop_;
            running_ = loopValues_;
        }
        // The resident part is first read when the position reaches it, not at Open.
        if (readPosition_ >= residentStart_ && LoadResident(read)) {
            const size_t at = static_cast<size_t>(readPosition_ - residentStart_);
            // n stops at the end of the resident bytes, so a short loop goes back round the while
            // loop to jump to loop_ again.
            const size_t n = std::min(out.size() - done, resident_.size() - at);
            DecodeStep(std::span(resident_).subspan(at, n), out.subspan(done), scale_, channels_,
                       n / channels_ + 1, running_);
            progressed = true;
            done += n;
            readPosition_ += n;
            continue;
        }
        // Each non-resident pass reads at most the rest of the request, the rest of the data, and
        // one second of codes.
        const size_t want = static_cast<size_t>(
            std::min<uint64_t>({out.size() - done, end_ - readPosition_, codes_.size()}));
        size_t got = read(readPosition_, std::span(codes_).first(want));
        got -= got % channels_;  // a short read keeps the channels in step
        // A read with no whole frame is treated as the end of the data, so the next pass jumps to
        // the loop.
        if (got == 0) {
            readPosition_ = end_;
            continue;
        }
        progressed = true;
        DecodeStep(std::span(codes_).first(got), out.subspan(done), scale_, channels_,
                   got / channels_ + 1, running_);
        done += got;
        readPosition_ += got;
    }
    // Whatever is left undone after the source stopped giving data is zeroed.
    std::fill(out.begin() + static_cast<ptrdiff_t>(done), out.end(), int16_t{0});
}

}  // namespace tavrin
