/*
 * Plays a JPEG animation stored in an archive entry by drawing its frames straight onto the paint
 * box at the entry's period. CommandAnim picks the plain or doubled form and runs a one-shot
 * AnimationRun. Play parses the argument, opens the entry and parses its frame tables, sizes the
 * doubled bitmaps if needed, starts the sound, runs the frame loop and leaves the last frame up.
 * Pacing comes from the tick count since the start: PaceAnimation turns lateness into a sleep and
 * a count of dropped frames, and CatchUpFrames picks the full frames a catch-up frame redraws. The
 * toolbar lock and ModalBusy are held around the loop and released before the toolbar is refreshed
 * again.
 */
#include "graphics/animation.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>

#include "core/graphics/pixel_ops.h"
#include "core/resources/jpeg_io.h"
#include "core/script/arguments.h"
#include "core/script/expression.h"
#include "core/script/system_vars.h"
#include "screens/toolbar.h"
#include "shell/engine.h"
#include "shell/pacing.h"
#include "sound/channels.h"

namespace tavrin {

// With no comma the name is the whole argument. Example "op,10,20,1": the name is "op", and x, y
// and the stop expression are read from "10,20,1", "20,1" and "1". The stop expression is a view
// into `argument` and lives only as long as it does.
AnimationArguments ParseAnimationArguments(std::string_view argument) {
    AnimationArguments a;
    size_t at = 0;
    const size_t comma = argument.find(',');
    a.name = std::string(argument.substr(0, comma));
    // Each value starts after the next comma from where the last one was read.
    auto next = [&]() -> std::string_view {
        const size_t c = argument.find(',', at);
        if (c != std::string_view::npos) at = c + 1;
        return argument.substr(std::min(at, argument.size()));
    };
    a.x = ReadDecimal(next());
    a.y = ReadDecimal(next());
    a.stopExpression = next();
    return a;
}

// Example with period 50: late 120 gives dropped 2 and a sleep of 50 - 20 = 30, which lands
// exactly on the due time of the frame three on; late 10 gives a sleep of 40; late -30 (early)
// gives 80. A lateness of exactly one period does not drop a frame and sleeps 0.
AnimationPace PaceAnimation(int64_t late, uint32_t period) {
    const int64_t p = std::max<uint32_t>(period, 1);
    AnimationPace pace;
    if (late > p) {
        pace.dropped = static_cast<uint32_t>(std::min<int64_t>(late / p, UINT32_MAX));
        pace.sleepMs = static_cast<uint32_t>(p - late % p);
    } else {
        pace.sleepMs = static_cast<uint32_t>(std::min<int64_t>(p - late, UINT32_MAX));
    }
    return pace;
}

// The sum is taken in 64 bits, so a position near INT32_MAX plus a positive offset saturates
// instead of wrapping to a negative place.
int32_t OffsetPosition(int32_t position, int32_t offset) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{position} + offset, INT32_MIN, INT32_MAX));
}

// `q` is thousandths of a millisecond per frame. Example: frame 30 at period 33 is due at 30 *
// 33333 / 1000 = 999 ms rather than 990. Period 15 is given 66666 thousandths, so its frame 3 is
// due at 199 ms.
uint32_t DoubledFrameDue(uint64_t i, uint32_t period) {
    uint64_t q = uint64_t{period} * 1000;
    if (period == 33) q = 33333;
    if (period == 15) q = 66666;
    return static_cast<uint32_t>(i * q / 1000);
}

// The walk never goes below frame 0. Example: i = 10 with 3 dropped looks at 9, 8 and 7 in that
// order, so `out` holds indices from the nearest backwards.
void CatchUpFrames(std::span<const AnimationFrame> frames, size_t i, uint32_t dropped,
                   std::vector<size_t>& out) {
    out.clear();
    for (uint64_t back = 1; back <= dropped && back <= i; ++back) {
        const size_t k = i - static_cast<size_t>(back);
        const int16_t kind = frames[k].kind;
        if (kind == static_cast<int16_t>(AnimationFrameKind::Partial)) break;
        if (kind == static_cast<int16_t>(AnimationFrameKind::Full)) out.push_back(k);
    }
}

namespace {

// The archives handed to FindInOrder, with Anim listed before Anim2.
constexpr std::array<ArchiveId, 2> kAnimationOrder = {ArchiveId::Anim, ArchiveId::Anim2};
// The doubled form's bitmaps are made from the header's frame size; larger ones are refused.
constexpr uint32_t kMaxDoubledSide = 2048;

bool IsKind(const AnimationFrame& f, AnimationFrameKind k) {
    return f.kind == static_cast<int16_t>(k);
}

// One run of the command: the open archive, the frame tables, the decoder and the bitmaps,
// all alive only while the animation plays.
class AnimationRun {
  public:
    AnimationRun(TForm1& e, bool doubled) : e_(e), doubled_(doubled) {}

    // A failed Open or PrepareDoubled returns before the toolbar, the sound or the mode flags are
    // touched.
    void Play(std::string_view argument) {
        const AnimationArguments args = ParseAnimationArguments(argument);
        x_ = args.x;
        y_ = args.y;
        if (!Open(args.name)) return;
        if (doubled_ && !PrepareDoubled()) return;
        // Evaluated once, before the loop; only a nonzero result lets an abort request end the
        // animation.
        const bool clickStops = EvalExpression(args.stopExpression, e_.vars, e_.rng) != 0;
        HeldFlag::Scope lock(e_.system.ToolbarLock);
        RefreshToolbar(e_);
        StartSound();
        Modes& m = e_.modes;
        HeldFlag::Scope busy(m.ModalBusy);
        m.EffectRunning = true;
        // Cleared so that an abort requested before the animation began does not stop it at its
        // first frame.
        m.AbortRequest = kAbortNone;
        Loop(clickStops);
        Finish();
        StopSound();
        // Both holds are released before the second RefreshToolbar, so the toolbar is redrawn in
        // its unlocked state.
        busy.Release();
        m.EffectRunning = false;
        lock.Release();
        RefreshToolbar(e_);
    }

  private:
    // Reads the header at the start of the entry, lets AnimationTableBytes work out how many bytes
    // the header and frame tables take within the entry's size, then reads that many bytes from
    // the entry's start again and parses them. Any failure is logged once and leaves nothing
    // playing.
    bool Open(std::string_view name) {
        const auto found = FindInOrder(e_.archives, kAnimationOrder, name);
        if (!found) return false;
        const ArchiveSlot& slot = e_.archives[found->archive];
        const auto index = static_cast<size_t>(found->index);
        path_ = slot.path;
        base_ = slot.offsets[index];
        const uint64_t size = slot.sizes[index];
        file_.open(path_, std::ios::binary);
        uint8_t header[kAnimationHeaderSize];
        if (!file_ || !ReadAt(0, header, sizeof header)) return Refuse("cannot be read");
        const auto tableBytes = AnimationTableBytes(header, size);
        if (!tableBytes) return Refuse("frame tables do not fit");
        buffer_.resize(*tableBytes);
        if (!ReadAt(0, buffer_.data(), buffer_.size())) return Refuse("cannot be read");
        auto parsed = ParseAnimationEntry(buffer_, size);
        if (!parsed) return Refuse(parsed.error().c_str());
        entry_ = std::move(*parsed);
        name_ = std::string(name);
        return true;
    }

    // Returns false so that each check in Open can end with `return Refuse(...)`.
    bool Refuse(const char* why) {
        std::fprintf(stderr, "tavrin: animation not played: %s\n", why);
        return false;
    }

    // Offsets are relative to the entry's start in the archive. The stream's state is cleared
    // first because a short read earlier leaves it failed and the seek would then do nothing. True
    // only when all n bytes arrive.
    bool ReadAt(uint64_t offset, uint8_t* out, size_t n) {
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(base_ + offset));
        file_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        return static_cast<size_t>(file_.gcount()) == n;
    }

    // Zero and sides over 2048 are refused before any bitmap is made; `large_` is twice the frame
    // size each way. The white fill is what Finish leaves in the frame for the doubled form.
    bool PrepareDoubled() {
        const uint32_t w = entry_.width, h = entry_.height;
        if (w == 0 || h == 0 || w > kMaxDoubledSide || h > kMaxDoubledSide)
            return Refuse("frame size unusable for the doubled form");
        small_.Resize(static_cast<int>(w), static_cast<int>(h));
        large_.Resize(static_cast<int>(2 * w), static_cast<int>(2 * h));
        e_.surfaces.FrameSurface.Fill(255, 255, 255);
        return true;
    }

    // A length of 0 means no sound. Tracks from kAnimationStreamedSound bytes upward are streamed
    // from the archive file, and `streamed_` is set only when StartMusic returns 0; shorter ones
    // are read whole and played on the animation channel, with `loaded_` set only after the read
    // succeeds.
    void StartSound() {
        if (entry_.soundLength == 0) return;
        if (entry_.soundLength >= kAnimationStreamedSound) {
            streamed_ = StartMusic(e_, path_, base_ + entry_.soundOffset,
                                   MusicSource::AnimationStream) == 0;
            return;
        }
        Bytes sound(entry_.soundLength);
        if (!ReadAt(entry_.soundOffset, sound.data(), sound.size())) return;
        PlaySoundEntry(e_, sound, kAnimationChannel);
        loaded_ = true;
    }

    // Stops only what StartSound started. The music is stopped only while its source is still the
    // animation stream, so a track that replaced the stream keeps playing.
    void StopSound() {
        if (loaded_) StopChannel(e_, kAnimationChannel);
        if (streamed_ && e_.sound.music.source == MusicSource::AnimationStream) StopMusic(e_);
    }

    // Reads and decodes frame i into frame_; false when it has no data or does not decode.
    bool Decode(size_t i) {
        const AnimationFrame& f = entry_.frames[i];
        if (!f.present) return false;
        buffer_.resize(f.length);
        if (!ReadAt(f.offset, buffer_.data(), buffer_.size())) return false;
        if (decoder_.Decode(buffer_, frame_)) return true;
        // Only the first failing frame is logged; later failures are silently skipped.
        if (!reportedFailure_) {
            std::fprintf(stderr, "tavrin: animation %s frame %zu: %s\n", name_.c_str(), i,
                         decoder_.LastError().c_str());
            reportedFailure_ = true;
        }
        return false;
    }

    // Only partial frames are drawn at their own offset. In the plain form an undecoded frame
    // draws nothing; in the doubled form the enlargement and copy still happen, so the previous
    // picture in `small_` is shown again. The doubled picture is always placed at the unoffset
    // position.
    void Draw(size_t i, bool ownOffsets) {
        const AnimationFrame& f = entry_.frames[i];
        const int dx = ownOffsets ? f.x : 0;
        const int dy = ownOffsets ? f.y : 0;
        Surface& screen = e_.platform.PaintBox();
        const bool decoded = Decode(i);
        if (!doubled_) {
            if (!decoded) return;
            CopyRect(frame_, 0, 0, frame_.Width(), frame_.Height(), screen, OffsetPosition(x_, dx),
                     OffsetPosition(y_, dy));
        } else {
            if (decoded) CopyRect(frame_, 0, 0, frame_.Width(), frame_.Height(), small_, dx, dy);
            EnlargeDoubled(small_, large_, e_.settings.AnimQuality != 0);
            CopyRect(large_, 0, 0, large_.Width(), large_.Height(), screen, x_, y_);
        }
        e_.platform.Refresh();
    }

    // Full frames are always drawn; partial frames only when the step to them dropped nothing;
    // catch-up frames redraw full frames only after a drop. Worked example with period 40: after
    // frame 5, drawn when 330 ms have passed, due is 200, late 130, so 3 frames drop, the sleep is
    // 30 ms and the loop goes on at frame 9, due at 360.
    void Loop(bool clickStops) {
        Platform& p = e_.platform;
        const uint32_t period = std::max<uint32_t>(entry_.period, 1);
        const uint32_t start = p.TickCount();
        const size_t n = entry_.frames.size();
        uint32_t dropped = 0;
        uint64_t i = 0;
        while (i < n) {
            const AnimationFrame& f = entry_.frames[i];
            if (IsKind(f, AnimationFrameKind::Full)) {
                Draw(i, false);
                dropped = 0;
            } else if (IsKind(f, AnimationFrameKind::Partial)) {
                if (dropped == 0) Draw(i, true);
            } else if (IsKind(f, AnimationFrameKind::CatchUp) && dropped > 0) {
                CatchUpFrames(entry_.frames, i, dropped, catchUp_);
                for (size_t k : catchUp_) Draw(k, false);
            }
            p.PumpMessages();
            // The doubled form gets the entry's raw period, since DoubledFrameDue handles its own
            // special cases.
            const uint64_t due = doubled_ ? DoubledFrameDue(i, entry_.period) : i * period;
            const int64_t late =
                int64_t{TicksBetween(start, p.TickCount())} - static_cast<int64_t>(due);
            const AnimationPace pace = PaceAnimation(late, period);
            WaitFor(p, pace.sleepMs);
            i += uint64_t{pace.dropped} + 1;
            dropped = pace.dropped;
            // The abort is recorded in the system variable so the script can see the animation was
            // cut short.
            if (e_.modes.AbortRequest != kAbortNone && clickStops) {
                e_.vars.S[sv::kAnimationAborted] = 1;
                break;
            }
            if (p.Closed()) break;
        }
    }

    // The last frame stays: drawn into the frame as well in the plain form; the doubled form
    // decodes it only and leaves the frame white.
    void Finish() {
        if (entry_.frames.empty()) return;
        const size_t last = entry_.frames.size() - 1;
        const bool decoded = Decode(last);
        if (doubled_ || !decoded) return;
        CopyRect(frame_, 0, 0, frame_.Width(), frame_.Height(), e_.surfaces.FrameSurface, x_, y_);
        CopyRect(frame_, 0, 0, frame_.Width(), frame_.Height(), e_.platform.PaintBox(), x_, y_);
        e_.platform.Refresh();
    }

    // The run's state; `e_` must outlive the run, which holds it only for the length of Play.
    TForm1& e_;
    const bool doubled_;
    int32_t x_ = 0;
    int32_t y_ = 0;
    std::string name_;
    std::filesystem::path path_;
    uint64_t base_ = 0;
    std::ifstream file_;
    AnimationEntry entry_;
    Bytes buffer_;  // the tables, then each frame's JPEG in turn
    JpegDecoder decoder_;
    Surface frame_;
    Surface small_;
    Surface large_;
    std::vector<size_t> catchUp_;
    // These two record which sound StopSound has to stop.
    bool loaded_ = false;
    bool streamed_ = false;
    bool reportedFailure_ = false;
};

}  // namespace

// The run is a temporary, so its open archive stream, decoder and bitmaps are released when Play
// returns.
void PlayAnimation(TForm1& e, std::string_view argument) {
    AnimationRun(e, false).Play(argument);
}

void PlayAnimationDoubled(TForm1& e, std::string_view argument) {
    AnimationRun(e, true).Play(argument);
}

CommandResult CommandAnim(TForm1& e, const CommandCall& call) {
    // "*anim" then the argument after one separator; "*animq" puts the q in the separator's
    // place and the argument one byte later.
    constexpr size_t kQ = 5;
    // Example: for "*animq op,0,0,1" line[5] is 'q' and the argument is read from byte 7 as
    // "op,0,0,1". A line too short to have a byte 5 plays the plain form.
    const bool doubled = call.line.size() > kQ && (call.line[kQ] == 'q' || call.line[kQ] == 'Q');
    if (doubled) {
        PlayAnimationDoubled(e, call.line.size() > kQ + 2 ? call.line.substr(kQ + 2) : "");
    } else {
        PlayAnimation(e, call.argument);
    }
    return CommandResult::EndStep;
}

}  // namespace tavrin
