// The movie decoder module: FFmpeg (libavformat, libavcodec, libswscale, libswresample) behind
// the plain table of movie_module_abi.h. Frames are scaled into the caller's picture with their
// aspect kept; the sound track is resampled to 16-bit stereo for the mixer.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/movie/frame_times.h"
#include "platform/movie/movie_module_abi.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Turns a negative FFmpeg return code into its message text for the reasons Open reports.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Deleters for unique_ptr; each FFmpeg free function takes the pointer's address and nulls it, so
// the deleter hands over its own copy.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrCloser {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;
using SwrPtr = std::unique_ptr<SwrContext, SwrCloser>;

// The raw context is wrapped only once opening succeeded; the stream probe fills the codec
// parameters and rates that OpenDecoder and av_guess_frame_rate read.
FormatPtr OpenFormat(const char* path, std::string& error) {
    AVFormatContext* raw = nullptr;
    int rc = avformat_open_input(&raw, path, nullptr, nullptr);
    if (rc < 0) {
        error = AvError(rc);
        return nullptr;
    }
    FormatPtr f(raw);
    rc = avformat_find_stream_info(f.get(), nullptr);
    if (rc < 0) {
        error = AvError(rc);
        return nullptr;
    }
    return f;
}

// A decoder for the best stream of a kind; one thread, so that frames are the same everywhere.
CodecPtr OpenDecoder(AVFormatContext* f, AVMediaType type, int& stream, std::string& error) {
    const AVCodec* codec = nullptr;
    // Gives the index of the best stream of this type and sets codec to a decoder for it; a
    // negative index means none.
    stream = av_find_best_stream(f, type, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        error = type == AVMEDIA_TYPE_VIDEO ? "no video stream" : "no sound stream";
        return nullptr;
    }
    CodecPtr c(avcodec_alloc_context3(codec));
    if (!c) {
        error = "out of memory";
        return nullptr;
    }
    int rc = avcodec_parameters_to_context(c.get(), f->streams[stream]->codecpar);
    if (rc >= 0) {
        // Set after copying the stream parameters and before avcodec_open2, since the options take
        // effect when the codec is opened.
        c->thread_count = 1;
        c->flags |= AV_CODEC_FLAG_BITEXACT;
        rc = avcodec_open2(c.get(), codec, nullptr);
    }
    if (rc < 0) {
        error = AvError(rc);
        return nullptr;
    }
    return c;
}

// The whole sound track as 16-bit stereo; a track that cannot be decoded gives silence.
std::vector<int16_t> DecodeAudio(const char* path, uint32_t rate, uint32_t maxSeconds) {
    std::vector<int16_t> out;
    std::string error;
    FormatPtr f = OpenFormat(path, error);
    if (!f) return out;
    int stream = -1;
    CodecPtr c = OpenDecoder(f.get(), AVMEDIA_TYPE_AUDIO, stream, error);
    if (!c) return out;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* rawSwr = nullptr;
    if (swr_alloc_set_opts2(&rawSwr, &stereo, AV_SAMPLE_FMT_S16, static_cast<int>(rate),
                            &c->ch_layout, c->sample_fmt, c->sample_rate, 0, nullptr) < 0)
        return out;
    SwrPtr swr(rawSwr);
    if (swr_init(swr.get()) < 0) return out;
    // Limit in int16 values, two per stereo sample: 600 s at 44100 Hz gives 52,920,000 values,
    // about 106 MB.
    const size_t limit = size_t{maxSeconds} * rate * 2;
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame) return out;
    // Takes every frame the decoder has ready. The output grows by the resampler's upper bound of
    // samples for this frame, then shrinks to the count actually converted.
    auto drain = [&]() {
        while (avcodec_receive_frame(c.get(), frame.get()) >= 0) {
            const int room = swr_get_out_samples(swr.get(), frame->nb_samples);
            if (room <= 0) continue;
            const size_t at = out.size();
            out.resize(at + 2 * static_cast<size_t>(room));
            uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
            const int got =
                swr_convert(swr.get(), &dst, room,
                            const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            out.resize(at + 2 * static_cast<size_t>(std::max(got, 0)));
        }
    };
    // Reading stops once the limit is reached; the last frames may overshoot it, which the resize
    // below trims.
    while (out.size() < limit && av_read_frame(f.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(c.get(), packet.get()) >= 0)
            drain();
        av_packet_unref(packet.get());
    }
    // An empty packet puts the decoder into draining mode, so frames it still holds come out in
    // the last drain.
    avcodec_send_packet(c.get(), nullptr);
    drain();
    if (out.size() > limit) out.resize(limit);
    return out;
}

// The caller's picture, as show_frame_at receives it.
struct Picture {
    uint8_t* pixels;
    int width;
    int height;
    size_t stride;

    uint8_t* Row(int y) const { return pixels + static_cast<size_t>(y) * stride; }
};

}  // namespace

// The state of one open movie. Frames alternate between pending and shown by swapping, so the
// frame being scaled is never the one the decoder is writing. timeBase stays 1/1000 when the
// stream's own is invalid.
struct TavrinMovie {
    FormatPtr format;
    CodecPtr codec;
    int stream = -1;
    AVRational timeBase{1, 1000};
    PacketPtr packet{av_packet_alloc()};
    FramePtr pending{av_frame_alloc()};  // decoded, not yet due
    FramePtr shown{av_frame_alloc()};    // the frame shown
    bool hasPending = false;
    bool flushed = false;   // the demuxer is at its end and the decoder was told
    bool finished = false;  // no frame will come any more
    uint32_t pendingMs = 0;
    uint32_t lastMs = 0;    // the time of the last frame shown
    uint32_t frameMs = 40;  // one frame's duration, for the end of the last one
    tavrin::MovieFrameTimes times;
    SwsContext* scaler = nullptr;
    std::vector<int16_t> audio;

    ~TavrinMovie() { sws_freeContext(scaler); }

    // The frame's stamp in ms from the stream's start, if it has one.
    std::optional<int64_t> StampMsOf(const AVFrame* f) const {
        // best_effort_timestamp is preferred, then pts. Subtracting the stream's start makes the
        // first frame's stamp near 0, so with a 1/90000 time base, a stamp of 180000 and a start
        // of 0, the result is 2000 ms. An overflow gives no stamp, and MovieFrameTimes substitutes
        // one frame period.
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) ts = f->pts;
        if (ts == AV_NOPTS_VALUE) return std::nullopt;
        const int64_t start = format->streams[stream]->start_time;
        if (start != AV_NOPTS_VALUE && __builtin_sub_overflow(ts, start, &ts)) return std::nullopt;
        // On overflow av_rescale_q returns INT64_MIN, the same value as AV_NOPTS_VALUE, which the
        // next line rejects.
        const int64_t ms = av_rescale_q(ts, timeBase, AVRational{1, 1000});
        if (ms == AV_NOPTS_VALUE) return std::nullopt;
        return ms;
    }

    // The next decoded frame into `pending`; false at the end.
    bool DecodeNext() {
        while (true) {
            // EAGAIN means the decoder needs more input. Packets of other streams are dropped. At
            // the demuxer's end one empty packet is sent and flushed is set, so the loop keeps
            // receiving the frames still held and ends at the next EAGAIN or end of stream.
            const int rc = avcodec_receive_frame(codec.get(), pending.get());
            if (rc >= 0) {
                pendingMs = times.Next(StampMsOf(pending.get()), frameMs);
                return true;
            }
            if (rc != AVERROR(EAGAIN) || flushed) return false;
            if (av_read_frame(format.get(), packet.get()) < 0) {
                avcodec_send_packet(codec.get(), nullptr);
                flushed = true;
                continue;
            }
            if (packet->stream_index == stream) avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
        }
    }

    // The frame letterboxed into the picture, its aspect (and pixel aspect) kept.
    void Scale(const AVFrame* f, const Picture& target) {
        // Letterbox example: a 1920x1080 frame with square pixels into 800x600 has aspect 1.778,
        // so h = 800/1.778 + 0.5 = 450, w = 800, and the picture starts at row 75 of a cleared
        // target.
        if (f->width <= 0 || f->height <= 0) return;
        double aspect = static_cast<double>(f->width) / f->height;
        if (f->sample_aspect_ratio.num > 0 && f->sample_aspect_ratio.den > 0)
            aspect *= av_q2d(f->sample_aspect_ratio);
        int w = target.width, h = static_cast<int>(target.width / aspect + 0.5);
        if (h > target.height) {
            h = target.height;
            w = static_cast<int>(target.height * aspect + 0.5);
        }
        w = std::clamp(w, 1, target.width);
        h = std::clamp(h, 1, target.height);
        // Reuses the scaler while the source size, format and destination size stay the same, and
        // replaces it otherwise; the destructor frees the last one.
        scaler = sws_getCachedContext(scaler, f->width, f->height,
                                      static_cast<AVPixelFormat>(f->format), w, h, AV_PIX_FMT_BGR24,
                                      SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr,
                                      nullptr, nullptr);
        if (!scaler) return;
        const int x0 = (target.width - w) / 2, y0 = (target.height - h) / 2;
        // The whole target is cleared to black only when the picture does not fill it.
        if (w != target.width || h != target.height)
            for (int y = 0; y < target.height; ++y)
                std::memset(target.Row(y), 0, 3 * static_cast<size_t>(target.width));
        // BGR24 is a single plane of three bytes per pixel, so one pointer to the centred
        // rectangle's top-left corner is enough.
        uint8_t* dst[4] = {target.Row(y0) + 3 * x0, nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(target.stride), 0, 0, 0};
        sws_scale(scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
    }
};

namespace {

void SetError(char* error, size_t errorSize, const std::string& text) {
    if (error && errorSize > 0) std::snprintf(error, errorSize, "%s", text.c_str());
}

TavrinMovie* Open(const char* path, uint32_t audioRate, uint32_t audioMaxSeconds, char* error,
                  size_t errorSize) {
    try {
        // A damaged movie is reported in one line by the player, not by the library's log.
        av_log_set_level(AV_LOG_QUIET);
        auto m = std::make_unique<TavrinMovie>();
        // The member initializers allocate these three, and any of them can come back null.
        if (!m->packet || !m->pending || !m->shown) {
            SetError(error, errorSize, "out of memory");
            return nullptr;
        }
        std::string reason;
        m->format = OpenFormat(path, reason);
        if (m->format)
            m->codec = OpenDecoder(m->format.get(), AVMEDIA_TYPE_VIDEO, m->stream, reason);
        if (!m->codec) {
            SetError(error, errorSize, reason);
            return nullptr;
        }
        AVStream* s = m->format->streams[m->stream];
        if (s->time_base.num > 0 && s->time_base.den > 0) m->timeBase = s->time_base;
        // One frame period is 1000·den/num ms, rounded and kept within 1 to 1000. For example 25/1
        // gives 40 ms and 30000/1001 gives 33 ms; without a rate the default of 40 stays.
        const AVRational rate = av_guess_frame_rate(m->format.get(), s, nullptr);
        if (rate.num > 0 && rate.den > 0)
            m->frameMs = static_cast<uint32_t>(
                std::clamp<int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000));
        // A file with no frame to show is refused here, not after the panel went up.
        m->hasPending = m->DecodeNext();
        if (!m->hasPending) {
            SetError(error, errorSize, "no frame could be decoded");
            return nullptr;
        }
        // Reads the sound through its own format context on the same path, so decoding the whole
        // track does not move the video demuxer.
        m->audio = DecodeAudio(path, audioRate, audioMaxSeconds);
        // Ownership passes to the caller through the C table and ends when the pointer comes back
        // to Close.
        return m.release();
    } catch (const std::bad_alloc&) {
        SetError(error, errorSize, "out of memory");
        return nullptr;
    }
}

void Close(TavrinMovie* movie) {
    delete movie;
}

int ShowFrameAt(TavrinMovie* movie, uint32_t ms, uint8_t* pixels, int width, int height,
                size_t stride) {
    TavrinMovie& m = *movie;
    bool due = false;
    // Frames whose time has passed are decoded; only the last of them is scaled.
    while (m.hasPending && m.pendingMs <= ms) {
        due = true;
        m.lastMs = m.pendingMs;
        std::swap(m.pending, m.shown);
        m.hasPending = m.DecodeNext();
    }
    // Once nothing is pending, EndedAt waits one more period after the last frame: with lastMs
    // 4960 and frameMs 40, the movie ends at 5000.
    if (!m.hasPending) m.finished = true;
    // The stride must hold a full row of BGR24 pixels; otherwise the frame still counts as shown
    // but nothing is drawn.
    if (due && pixels && width > 0 && height > 0 && stride >= 3 * static_cast<size_t>(width))
        m.Scale(m.shown.get(), Picture{pixels, width, height, stride});
    return due ? 1 : 0;
}

int EndedAt(const TavrinMovie* movie, uint32_t ms) {
    // Reports the end only after decoding ran out and the last shown frame has had one full frame
    // period.
    return movie->finished && ms >= movie->lastMs + movie->frameMs ? 1 : 0;
}

const int16_t* Audio(const TavrinMovie* movie, size_t* count) {
    *count = movie->audio.size();
    return movie->audio.data();
}

// The one function table handed out; its version field is what the loader compares with its own.
constexpr TavrinMovieModule kModule = {
    tavrin::kMovieModuleVersion, Open, Close, ShowFrameAt, EndedAt, Audio,
};

}  // namespace

// extern "C" and default visibility keep this plain symbol name visible to dlsym in the loading
// program.
extern "C" __attribute__((visibility("default"))) const TavrinMovieModule* tavrin_movie_module() {
    return &kModule;
}
