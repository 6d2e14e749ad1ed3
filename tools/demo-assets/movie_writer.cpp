/*
 * Encodes a movie described by a recipe into an MPEG program stream with MPEG-1 video and, when
 * the recipe has sound, MP2 stereo audio. Output owns every FFmpeg object and frees it on any
 * return, and its Send pushes a frame into an encoder and writes all the packets that come out.
 * WriteMovie opens the encoders, writes the header, then walks the video frames in order, first
 * sending any sound due by that frame's time and then converting the recipe's drawn blue-green-red
 * picture to YUV 4:2:0. Remaining sound is sent, both encoders are flushed with a null frame and
 * the trailer is written. Bit-exact flags on codecs, scaler and container keep the output bytes
 * reproducible.
 */
#include "movie_writer.h"

#include <algorithm>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace demo {
namespace {

constexpr int kSoundRate = 44100;

// Turns an FFmpeg error code into text prefixed with the failing step, which WriteMovie returns as
// its error.
std::string AvError(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    // The FFmpeg free functions accept null, so an Output abandoned at any step can be destroyed;
    // the file is closed before the format context is freed.
    ~Output() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends a frame (or the end, frame null) and writes every packet that comes out.
    int Send(AVCodecContext* c, AVStream* s, const AVFrame* f) {
        int rc = avcodec_send_frame(c, f);
        if (rc < 0) return rc;
        while ((rc = avcodec_receive_packet(c, packet)) >= 0) {
            // Packets carry the encoder's time base, while the muxer may settle on its own stream
            // time base when the header is written, so timestamps are rescaled.
            av_packet_rescale_ts(packet, c->time_base, s->time_base);
            packet->stream_index = s->index;
            rc = av_interleaved_write_frame(format, packet);
            if (rc < 0) return rc;
        }
        // EAGAIN means the encoder wants more input and EOF that it is fully flushed; both count
        // as success.
        return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF ? 0 : rc;
    }
};

}  // namespace

std::string WriteMovie(const std::filesystem::path& file, const MovieRecipe& recipe) {
    av_log_set_level(AV_LOG_ERROR);
    Output o;
    // The mpeg short name selects the MPEG program stream muxer regardless of the file extension.
    int rc = avformat_alloc_output_context2(&o.format, nullptr, "mpeg", file.c_str());
    if (rc < 0) return AvError("container", rc);

    const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!vcodec) return "no MPEG-1 video encoder";
    o.video = avcodec_alloc_context3(vcodec);
    o.video->width = recipe.width;
    o.video->height = recipe.height;
    o.video->time_base = AVRational{1, recipe.framesPerSecond};
    o.video->framerate = AVRational{recipe.framesPerSecond, 1};
    o.video->pix_fmt = AV_PIX_FMT_YUV420P;
    o.video->bit_rate = 4000000;
    o.video->gop_size = 12;
    // Without B-frames frames come out in display order, and a single thread keeps the encoding
    // deterministic.
    o.video->max_b_frames = 0;
    o.video->thread_count = 1;
    o.video->flags |= AV_CODEC_FLAG_BITEXACT;
    // Containers that need global headers require the encoder to place them in extradata.
    if (o.format->oformat->flags & AVFMT_GLOBALHEADER)
        o.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(o.video, vcodec, nullptr)) < 0) return AvError("video encoder", rc);
    o.videoStream = avformat_new_stream(o.format, nullptr);
    avcodec_parameters_from_context(o.videoStream->codecpar, o.video);
    o.videoStream->time_base = o.video->time_base;

    if (!recipe.sound.empty()) {
        const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (!acodec) return "no MP2 sound encoder";
        o.audio = avcodec_alloc_context3(acodec);
        o.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        o.audio->sample_rate = kSoundRate;
        av_channel_layout_default(&o.audio->ch_layout, 2);
        o.audio->bit_rate = 192000;
        o.audio->time_base = AVRational{1, kSoundRate};
        o.audio->flags |= AV_CODEC_FLAG_BITEXACT;
        // The MP2 encoder fixes frame_size once opened, which sendSound uses as its chunk length.
        if ((rc = avcodec_open2(o.audio, acodec, nullptr)) < 0) return AvError("sound encoder", rc);
        o.audioStream = avformat_new_stream(o.format, nullptr);
        avcodec_parameters_from_context(o.audioStream->codecpar, o.audio);
        o.audioStream->time_base = o.audio->time_base;
    }

    o.format->flags |= AVFMT_FLAG_BITEXACT;
    if ((rc = avio_open(&o.format->pb, file.c_str(), AVIO_FLAG_WRITE)) < 0)
        return AvError("open", rc);
    if ((rc = avformat_write_header(o.format, nullptr)) < 0) return AvError("header", rc);

    o.frame = av_frame_alloc();
    o.packet = av_packet_alloc();
    o.scaler =
        sws_getContext(recipe.width, recipe.height, AV_PIX_FMT_BGR24, recipe.width, recipe.height,
                       AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (!o.scaler) return "no colour converter";

    // Sound and pictures are written in time order so that the container interleaves them.
    const size_t soundFrames = recipe.sound.size() / 2;
    const int chunk = o.audio ? o.audio->frame_size : 0;
    size_t soundAt = 0;
    tavrin::Surface picture(recipe.width, recipe.height);
    auto sendSound = [&](size_t upTo) -> int {
        // Whole chunks are sent while their start lies before upTo, so sound can run up to one
        // chunk ahead of the video.
        while (o.audio && soundAt < soundFrames && soundAt < upTo) {
            av_frame_unref(o.frame);
            o.frame->format = AV_SAMPLE_FMT_S16;
            o.frame->nb_samples = chunk;
            o.frame->sample_rate = kSoundRate;
            av_channel_layout_copy(&o.frame->ch_layout, &o.audio->ch_layout);
            if (int r = av_frame_get_buffer(o.frame, 0); r < 0) return r;
            auto* out = reinterpret_cast<int16_t*>(o.frame->data[0]);
            const size_t n = std::min<size_t>(static_cast<size_t>(chunk), soundFrames - soundAt);
            // The last chunk is zero-filled past the end of the sound so every frame has the
            // encoder's fixed length.
            std::fill(out, out + 2 * chunk, int16_t{0});
            std::copy_n(recipe.sound.data() + 2 * soundAt, 2 * n, out);
            // Audio timestamps count sample frames, matching the 1/44100 time base.
            o.frame->pts = static_cast<int64_t>(soundAt);
            soundAt += static_cast<size_t>(chunk);
            if (int r = o.Send(o.audio, o.audioStream, o.frame); r < 0) return r;
        }
        return 0;
    };
    for (int i = 0; i < recipe.frames; ++i) {
        // Sound due by frame i in samples; for example at 30 frames per second, frame 30 is due at
        // 44100.
        const size_t due =
            static_cast<size_t>(i) * kSoundRate / static_cast<size_t>(recipe.framesPerSecond);
        if ((rc = sendSound(due)) < 0) return AvError("sound", rc);
        recipe.draw(i, picture);
        av_frame_unref(o.frame);
        o.frame->format = AV_PIX_FMT_YUV420P;
        o.frame->width = recipe.width;
        o.frame->height = recipe.height;
        if ((rc = av_frame_get_buffer(o.frame, 0)) < 0) return AvError("frame", rc);
        const uint8_t* src[1] = {picture.Row(0)};
        const int srcStride[1] = {static_cast<int>(picture.Stride())};
        sws_scale(o.scaler, src, srcStride, 0, recipe.height, o.frame->data, o.frame->linesize);
        // From frame leapAt onward timestamps skip ahead by leapFrames, leaving a gap in
        // presentation time; a negative leapAt disables it.
        o.frame->pts = recipe.leapAt >= 0 && i >= recipe.leapAt ? i + recipe.leapFrames : i;
        if ((rc = o.Send(o.video, o.videoStream, o.frame)) < 0) return AvError("video", rc);
    }
    // Sends whatever sound remains after the last picture before both encoders are flushed.
    if ((rc = sendSound(soundFrames)) < 0) return AvError("sound", rc);
    if ((rc = o.Send(o.video, o.videoStream, nullptr)) < 0) return AvError("video end", rc);
    if (o.audio && (rc = o.Send(o.audio, o.audioStream, nullptr)) < 0)
        return AvError("sound end", rc);
    if ((rc = av_write_trailer(o.format)) < 0) return AvError("trailer", rc);
    return {};
}

}  // namespace demo
