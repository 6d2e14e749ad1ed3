/*
 * Encodes 16-bit PCM into WADY entries with the step or ramp codec, producing bytes that the
 * decoder in wady.cpp reads back. SampleCodes lists a codec's one-sample codes and picks each code
 * greedily, looking one sample ahead. The step codec uses it for every sample, with a scale chosen
 * by trial on the opening frames when none is given. The ramp encoder first asks BestRamp for the
 * longest ramp whose squared error stays within a tolerance scaled by the local peak, and falls
 * back to a single code otherwise. Its last 300 samples are always single codes starting from a
 * running value of 0, matching the decoder's reset. PutHeader writes the 48-byte header in the
 * layout ParseWadyHeader reads.
 */
#include "core/sound/wady_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tavrin {
namespace {

// The same 16-bit wrap as the decoder, taken from 64 bits so that adding any step cannot overflow
// before the wrap.
inline int16_t Wrap16(int64_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v)));
}

// Squared error; a difference of two 16-bit values stays below 2^17, so its square fits easily.
inline int64_t Sq(int64_t e) {
    return e * e;
}

// One code and the running value it leaves.
struct Choice {
    uint8_t code = 0;
    int16_t value = 0;
};

// A codec's one-sample codes: steps added to the running value (sorted by step) and absolute
// values on a regular grid.
class SampleCodes {
  public:
    struct Step {
        int32_t delta;
        uint8_t code;
    };

    // Steps are sorted by delta so that Candidates can binary-search them.
    SampleCodes(std::vector<Step> steps, int32_t gridStep, uint8_t (*absoluteCode)(int16_t))
        : steps_(std::move(steps)), gridStep_(gridStep), absoluteCode_(absoluteCode) {
        std::sort(steps_.begin(), steps_.end(),
                  [](const Step& a, const Step& b) { return a.delta < b.delta; });
    }

    // The few codes that can land nearest to target from v: the two steps around the needed
    // difference and the two grid values around the target. Wrapping results are evaluated as
    // the decoder computes them, so a step that would overflow loses on its error.
    int Candidates(int16_t v, int16_t target, Choice* out) const {
        int n = 0;
        // Example for the step codec at scale 1: v = 0 and target = 5 give need 5; lower_bound
        // lands on delta 6, and the step below it is 4.
        const int32_t need = int32_t{target} - int32_t{v};
        auto it = std::lower_bound(steps_.begin(), steps_.end(), need,
                                   [](const Step& s, int32_t d) { return s.delta < d; });
        if (it != steps_.end()) out[n++] = {it->code, Wrap16(int64_t{v} + it->delta)};
        if (it != steps_.begin()) {
            --it;
            out[n++] = {it->code, Wrap16(int64_t{v} + it->delta)};
        }
        const int32_t low =
            ((int32_t{target} + 32768) / gridStep_) * gridStep_ - 32768;  // grid at or below
        out[n++] = {absoluteCode_(static_cast<int16_t>(low)), static_cast<int16_t>(low)};
        // high is added only while it is still a grid value inside the 16-bit range; the top grid
        // value is 32768 - gridStep, which is 32256 for the step codec.
        if (low + gridStep_ <= 32767 - gridStep_ + 1) {
            const auto high = static_cast<int16_t>(low + gridStep_);
            out[n++] = {absoluteCode_(high), high};
        }
        // At most four candidates, the size of the arrays in Best.
        return n;
    }

    // The best code for target from v, judged with the best code for the following sample.
    Choice Best(int16_t v, int16_t target, const int16_t* next) const {
        Choice c[4];
        const int n = Candidates(v, target, c);
        Choice best = c[0];
        int64_t bestCost = std::numeric_limits<int64_t>::max();
        for (int i = 0; i < n; ++i) {
            // The cost is the candidate's own error plus the smallest error reachable at the next
            // sample from its value; without a next sample only its own error counts. Ties keep
            // the earlier candidate.
            int64_t cost = Sq(int64_t{target} - c[i].value);
            if (next) {
                Choice d[4];
                const int m = Candidates(c[i].value, *next, d);
                int64_t ahead = std::numeric_limits<int64_t>::max();
                for (int j = 0; j < m; ++j)
                    ahead = std::min(ahead, Sq(int64_t{*next} - d[j].value));
                cost += ahead;
            }
            if (cost < bestCost) {
                bestCost = cost;
                best = c[i];
            }
        }
        return best;
    }

  private:
    std::vector<Step> steps_;
    int32_t gridStep_;
    uint8_t (*absoluteCode_)(int16_t);
};

// ---- step codec ----

uint8_t StepAbsoluteCode(int16_t value) {
    // Puts bits 9 to 15 of the value in the low seven bits and sets the top bit. So 512 gives 0x81
    // and -512 gives 0xFF, the inverse of the decoder's absolute codes.
    return static_cast<uint8_t>(0x80u | ((static_cast<uint16_t>(value) >> 9) & 0x7Fu));
}

SampleCodes StepCodes(int scale) {
    std::vector<SampleCodes::Step> steps;
    const auto& a = StepTable();
    for (size_t i = 0; i < a.size(); ++i) {
        if (i == 64) continue;  // the same zero step as code 0
        // Deltas grow with the scale: at scale 3, the table's 1000 becomes 3000.
        steps.push_back({int32_t{a[i]} * scale, static_cast<uint8_t>(i)});
    }
    // Absolute step codes are 512 apart.
    return SampleCodes(std::move(steps), 512, StepAbsoluteCode);
}

// Encodes one channel's samples (every `stride`-th of `samples`, starting at `first`) into
// every stride-th code byte; returns the running value before each frame in `before` when
// asked, and the squared error.
int64_t EncodeStepChannel(std::span<const int16_t> samples, size_t first, size_t stride,
                          size_t frames, const SampleCodes& codes, uint8_t* out,
                          std::optional<size_t> markFrame, int16_t* marked) {
    // Starts at 0 like the decoder's running values, so each chosen value is exactly what will be
    // decoded.
    int16_t v = 0;
    int64_t error = 0;
    for (size_t t = 0; t < frames; ++t) {
        // The running value before the loop frame is what the header's loop values record for
        // resuming there.
        if (markFrame && *markFrame == t) *marked = v;
        const int16_t target = samples[first + t * stride];
        const int16_t* next = t + 1 < frames ? &samples[first + (t + 1) * stride] : nullptr;
        const Choice c = codes.Best(v, target, next);
        // With a null out, only the error is measured, as ChooseStepScale does.
        if (out) out[t * stride] = c.code;
        v = c.value;
        // The error is taken against the value the decoder will produce.
        error += Sq(int64_t{target} - v);
    }
    return error;
}

int ChooseStepScale(std::span<const int16_t> samples, size_t channels, size_t frames) {
    // Judged on the first seconds; a recording keeps its character throughout.
    constexpr size_t kTrialFrames = size_t{1} << 18;
    // At most 2^18 frames per channel are encoded for each scale tried.
    const size_t trial = std::min(frames, kTrialFrames);
    int bestScale = 1;
    int64_t bestError = std::numeric_limits<int64_t>::max();
    for (int scale : {1, 2, 3, 4, 6, 8, 12, 16, 24, 32}) {
        const SampleCodes codes = StepCodes(scale);
        int64_t error = 0;
        for (size_t c = 0; c < channels; ++c) {
            error += EncodeStepChannel(samples, c, channels, trial, codes, nullptr, std::nullopt,
                                       nullptr);
        }
        // Strictly less, so on a tie the smaller scale wins.
        if (error < bestError) {
            bestError = error;
            bestScale = scale;
        }
    }
    return bestScale;
}

void PutHeader(Bytes& out, uint8_t scale, PcmFormat format, uint32_t dataLength, uint32_t frames,
               uint32_t loopStart, std::array<int16_t, 2> loopValues) {
    // Bytes not written below stay zero, including byte 4 and the high byte of each channel count.
    out.assign(kWadyHeaderSize, 0);
    uint8_t* p = out.data();
    std::memcpy(p, "WADY", 4);
    p[5] = scale;
    p[6] = static_cast<uint8_t>(format.channels);
    StoreLe32(p + 8, format.sampleRate);
    StoreLe32(p + 12, dataLength);
    StoreLe32(p + 16, frames);
    // The PCM length is frames × 2 bytes × channels: 1000 stereo frames give 4000.
    StoreLe32(p + 20, frames * format.BlockAlign());
    StoreLe32(p + 24, loopStart);
    p[28] = static_cast<uint8_t>(static_cast<uint16_t>(loopValues[0]));
    p[29] = static_cast<uint8_t>(static_cast<uint16_t>(loopValues[0]) >> 8);
    p[30] = static_cast<uint8_t>(static_cast<uint16_t>(loopValues[1]));
    p[31] = static_cast<uint8_t>(static_cast<uint16_t>(loopValues[1]) >> 8);
    p[32] = 1;  // PCM
    p[34] = static_cast<uint8_t>(format.channels);
    StoreLe32(p + 36, format.sampleRate);
    // Byte rate and block align, which the parser does not read: stereo at 44100 gives 176400 and
    // 4.
    StoreLe32(p + 40, format.sampleRate * format.BlockAlign());
    p[44] = static_cast<uint8_t>(format.BlockAlign());
    p[46] = 16;
}

std::optional<Error> CheckInput(std::span<const int16_t> samples, PcmFormat format) {
    // Example: 48 kHz stereo passes, while three channels or 500 Hz fail.
    if (!IsPlayableFormat(format)) return Error{"only mono or stereo at 1 to 192 kHz"};
    if (samples.size() % format.channels != 0) return Error{"a partial frame at the end"};
    // Two bytes per sample, checked against the same limit WadyPlaybackFormat enforces.
    if (samples.size() * 2 > kMaxWadyPcmBytes) return Error{"longer than 256 MiB of PCM"};
    return std::nullopt;
}

// ---- ramp codec ----

constexpr size_t kRampTailCodes = 300;
// Ramp targets keep only bits 4 to 15, since the two-byte code uses bits 0 to 3 for its kind and
// length.
constexpr int32_t kRampTargetGrid = 16;
// Ramps are accepted where their error stays small next to the signal around them.
constexpr double kRampRelativeTolerance = 0.05;
// A floor in sample units, so quiet passages still allow small ramp errors.
constexpr double kRampMinTolerance = 24.0;

uint8_t RampAbsoluteCode(int16_t value) {
    // Takes the top six bits as j and sends k = 64 + j: 1024 gives k = 65, which the decoder turns
    // back into 1024.
    const uint32_t j = (static_cast<uint16_t>(value) >> 10) & 0x3Fu;
    return static_cast<uint8_t>(((64u + j) << 1) | 1u);
}

const SampleCodes& RampCodes() {
    // Built on first use and then shared, since the ramp table has no scale.
    static const SampleCodes codes = [] {
        std::vector<SampleCodes::Step> steps;
        const auto& b = RampTable();
        for (size_t k = 0; k < b.size(); ++k) {
            if (k == 32) continue;  // the same zero step as code 0
            // Odd codes with the table index above bit 0, as the decoder reads them; absolute
            // values lie on a grid of 1024.
            steps.push_back({b[k], static_cast<uint8_t>((k << 1) | 1u)});
        }
        return SampleCodes(std::move(steps), 1024, RampAbsoluteCode);
    }();
    return codes;
}

// Runs a ramp as the decoder does; the squared error against y, or nothing when the ramp
// leaves a sample further from the signal than tolerance allows overall.
int64_t RampError(int16_t v, int16_t target, uint16_t n, const int16_t* y) {
    // The same float accumulation and truncation as DecodeRamp, so the error is what decoding will
    // actually produce.
    const float step = static_cast<float>(int32_t{target} - int32_t{v}) / static_cast<float>(n);
    float x = static_cast<float>(v);
    int64_t error = 0;
    for (uint16_t j = 0; j < n; ++j) {
        x += step;
        error += Sq(int64_t{y[j]} - static_cast<int32_t>(x));
    }
    return error;
}

struct RampPick {
    uint16_t lengthIndex = 0;
    int16_t target = 0;
};

std::optional<RampPick> BestRamp(int16_t v, const int16_t* y, size_t available) {
    const auto& lengths = RampLengths();
    std::optional<RampPick> best;
    int32_t peak = 0;
    size_t scanned = 0;
    for (uint16_t li = 0; li < lengths.size(); ++li) {
        const uint16_t n = lengths[li];
        // Lengths rise, so once one is longer than the samples left, no later one fits either.
        if (n > available) break;
        // The peak grows incrementally over the samples each longer length adds.
        for (; scanned < n; ++scanned) peak = std::max(peak, std::abs(int32_t{y[scanned]}));
        // Example: a peak of 10000 gives a tolerance of 500; for n = 8 the allowed total is 500² ×
        // 8 = 2,000,000, a mean squared error of 500².
        const double tol = std::max(kRampMinTolerance, kRampRelativeTolerance * peak);
        const auto allowed = static_cast<int64_t>(tol * tol * n);
        const int32_t end = y[n - 1];
        // The ramp's last sample, rounded to the nearest grid value: 100 gives 96. The clamp keeps
        // it within -32768 to 32752, the largest multiple of 16 in range.
        const int32_t rounded = std::clamp(
            (end + 32768 + kRampTargetGrid / 2) / kRampTargetGrid * kRampTargetGrid - 32768, -32768,
            32752);
        bool fits = false;
        // The rounded target is tried first, then one grid step either side; the first that fits
        // is taken.
        for (int32_t t : {rounded, rounded - kRampTargetGrid, rounded + kRampTargetGrid}) {
            if (t < -32768 || t > 32752) continue;
            if (RampError(v, static_cast<int16_t>(t), n, y) <= allowed) {
                best = RampPick{li, static_cast<int16_t>(t)};
                fits = true;
                break;
            }
        }
        // A line that does not fit a short stretch will not fit a longer one.
        if (!fits) break;
    }
    // The longest length that fitted, or nothing when even three samples could not be ramped.
    return best;
}

// One channel's block: unread word (the block's length after it), code count, first sample,
// codes.
Bytes EncodeRampBlock(const std::vector<int16_t>& y) {
    Bytes codes;
    // The first sample is stored verbatim in the block head and decoded first, so coding starts at
    // pos 1 from its value.
    int16_t v = y.empty() ? 0 : y[0];
    const size_t total = y.size();
    const size_t headEnd = total > kRampTailCodes ? total - kRampTailCodes : total;
    int32_t count = 0;
    size_t pos = 1;
    // Ramps cannot be used before the tail: its codes count from its end.
    const bool hasTail = total >= kRampTailCodes + 1;
    const size_t rampLimit = hasTail ? headEnd : total;
    while (pos < rampLimit) {
        if (auto ramp = BestRamp(v, &y[pos], rampLimit - pos)) {
            const uint16_t n = RampLengths()[ramp->lengthIndex];
            // The target's top twelve bits, the length index in bits 1 to 3, and bit 0 clear to
            // mark a two-byte code.
            const uint16_t w =
                static_cast<uint16_t>(static_cast<uint16_t>(ramp->target) & 0xFFF0u) |
                static_cast<uint16_t>(ramp->lengthIndex << 1);
            AppendLe16(codes, w);
            v = ramp->target;
            pos += n;
        } else {
            // The lookahead never reaches past the ramp limit.
            const int16_t* next = pos + 1 < rampLimit ? &y[pos + 1] : nullptr;
            const Choice c = RampCodes().Best(v, y[pos], next);
            codes.push_back(c.code);
            v = c.value;
            ++pos;
        }
        // A ramp counts as one code, as it does in the decoder's count.
        ++count;
    }
    if (hasTail) {
        // The decoder resets to 0 at code count - 300, and exactly 300 single codes follow here,
        // so both start the tail from the same value.
        v = 0;
        for (; pos < total; ++pos) {
            const int16_t* next = pos + 1 < total ? &y[pos + 1] : nullptr;
            const Choice c = RampCodes().Best(v, y[pos], next);
            codes.push_back(c.code);
            v = c.value;
            ++count;
        }
    }
    Bytes block;
    // The unread word counts the bytes after it: 4 for the count, 2 for the first sample, then the
    // codes. Ten code bytes give 16.
    AppendLe32(block, static_cast<uint32_t>(6 + codes.size()));
    AppendLe32(block, static_cast<uint32_t>(count));
    AppendLe16(block, static_cast<uint16_t>(y.empty() ? 0 : y[0]));
    block.insert(block.end(), codes.begin(), codes.end());
    return block;
}

}  // namespace

Result<Bytes> EncodeStepEntry(std::span<const int16_t> samples, PcmFormat format,
                              const StepEncodeOptions& options) {
    if (auto bad = CheckInput(samples, format)) return *bad;
    const size_t channels = format.channels;
    const size_t frames = samples.size() / channels;
    // A scale of 0 asks for one to be chosen; 1 to 255 fit the header's single byte.
    if (options.scale < 0 || options.scale > 255) return Error{"the step scale is 1 to 255"};
    // The loop frame must lie inside the sound; an empty sound accepts only frame 0.
    if (options.loopStartFrame && *options.loopStartFrame >= std::max<size_t>(frames, 1)) {
        return Error{"the loop start lies past the end of the sound"};
    }
    const int scale =
        options.scale > 0 ? options.scale : ChooseStepScale(samples, channels, frames);
    const SampleCodes codes = StepCodes(scale);
    Bytes data(samples.size());
    std::array<int16_t, 2> loopValues{};
    // Without a loop start, frame 0 is marked, and the loop values are the initial zeros.
    const size_t loopFrame = options.loopStartFrame.value_or(0);
    for (size_t c = 0; c < channels; ++c) {
        // Each channel writes every channels-th byte starting at its own offset, which interleaves
        // the codes.
        EncodeStepChannel(samples, c, channels, frames, codes, data.data() + c, loopFrame,
                          &loopValues[c]);
    }
    Bytes out;
    // The loop start is a code offset at one code per sample, so frame 10 in stereo is byte 20.
    PutHeader(out, static_cast<uint8_t>(scale), format, static_cast<uint32_t>(data.size()),
              static_cast<uint32_t>(frames), static_cast<uint32_t>(loopFrame * channels),
              loopValues);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Result<Bytes> EncodeRampEntry(std::span<const int16_t> samples, PcmFormat format) {
    if (auto bad = CheckInput(samples, format)) return *bad;
    const size_t channels = format.channels;
    const size_t frames = samples.size() / channels;
    std::vector<Bytes> blocks;
    for (size_t c = 0; c < channels; ++c) {
        std::vector<int16_t> y(frames);
        // Deinterleaves one channel's samples.
        for (size_t t = 0; t < frames; ++t) y[t] = samples[t * channels + c];
        blocks.push_back(EncodeRampBlock(y));
    }
    size_t dataLength = 0;
    for (const Bytes& b : blocks) dataLength += b.size();
    Bytes out;
    // Ramp entries get scale 1, no loop start and zero loop values.
    PutHeader(out, 1, format, static_cast<uint32_t>(dataLength), static_cast<uint32_t>(frames), 0,
              {});
    if (channels == 2) {
        // The left block's length after its unread word places the right block.
        AppendLe32(out, static_cast<uint32_t>(blocks[0].size() - 4));
        // The header's data length also counts this 4-byte word.
        StoreLe32(out.data() + 12, static_cast<uint32_t>(dataLength + 4));
    }
    for (const Bytes& b : blocks) out.insert(out.end(), b.begin(), b.end());
    return out;
}

Result<Bytes> EncodeWadyEntry(std::span<const int16_t> samples, PcmFormat format, WadyCodec codec,
                              const StepEncodeOptions& stepOptions) {
    // The step options only matter for the step codec.
    return codec == WadyCodec::Step ? EncodeStepEntry(samples, format, stepOptions)
                                    : EncodeRampEntry(samples, format);
}

}  // namespace tavrin
