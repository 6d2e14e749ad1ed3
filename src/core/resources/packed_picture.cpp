#include "core/resources/packed_picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavrin {
namespace {

// A dictionary item reads at most 3 input bytes and writes at most 4096, so the stage can never
// produce more than this many bytes per input byte; a larger claimed length is damage.
constexpr uint64_t kMaxDictionaryExpansion = 1366;
// The run-length stage reads at most 3 bytes for each byte it writes (a one-byte repeat of count
// 1), so it never uses more of the intermediate data than this many times the image length.
constexpr uint64_t kMaxRunLengthInputPerByte = 3;
constexpr size_t kWindow = 16384;
constexpr size_t kLongestMatch = 4096;

// Copies length bytes from distance back, byte by byte where source and destination overlap:
// distance 1 repeats the last byte.
inline void CopyMatch(uint8_t* dst, size_t distance, size_t length) {
    const uint8_t* src = dst - distance;
    if (distance >= length) {
        std::memcpy(dst, src, length);
        return;
    }
    for (size_t i = 0; i < length; ++i) dst[i] = src[i];
}

}  // namespace

std::optional<PackedHeader> ParsePackedHeader(ByteSpan entry) {
    if (entry.size() < kPackedHeaderSize) return std::nullopt;
    const uint8_t* p = entry.data();
    PackedHeader h;
    h.flags = p[2];
    h.bytesPerPixel = p[3];
    h.packedLength = LoadLe32(p + 4);
    h.intermediateLength = LoadLe32(p + 8);
    h.width = LoadLe16(p + 12);
    h.height = LoadLe16(p + 14);
    return h;
}

size_t DecodeDictionaryStage(ByteSpan in, std::span<uint8_t> out) {
    const uint8_t* src = in.data();
    const size_t inSize = in.size();
    uint8_t* dst = out.data();
    const size_t outSize = out.size();
    size_t ip = 0;
    size_t op = 0;
    unsigned control = 0;
    int bitsLeft = 0;
    while (op < outSize) {
        if (bitsLeft == 0) {
            if (ip >= inSize) break;
            control = src[ip++];
            bitsLeft = 8;
        }
        const bool coded = (control & 0x80u) != 0;
        control = (control << 1) & 0xFFu;
        --bitsLeft;
        if (ip >= inSize) break;
        if (!coded) {
            dst[op++] = src[ip++];
            continue;
        }
        const unsigned b = src[ip++];
        size_t distance = 0;
        size_t length = 0;
        if (b < 0x80 && (b & 3u) == 3u) {
            const size_t run = std::min<size_t>((b >> 2) + 9, outSize - op);
            const size_t take = std::min(run, inSize - ip);
            std::memcpy(dst + op, src + ip, take);
            ip += take;
            op += take;
            if (take < run) break;
            continue;
        }
        if (b < 0x80) {
            distance = (b >> 2) + 1;
            length = (b & 3u) + 2;
        } else if ((b & 0x40u) == 0) {
            if (ip >= inSize) break;
            const unsigned c = src[ip++];
            distance = ((b & 0x3Fu) << 4) + (c >> 4) + 1;
            length = (c & 0x0Fu) + 3;
        } else {
            if (inSize - ip < 2) break;
            const unsigned c = src[ip];
            const unsigned d = src[ip + 1];
            ip += 2;
            distance = ((b & 0x3Fu) << 8) + c + 1;
            length = d == 0xFF ? 4096 : d == 0xFE ? 1024 : d == 0xFD ? 256 : d + 3;
        }
        // A match that reaches back before the first byte has nothing to copy: the stream is
        // damaged from here on.
        if (distance > op) break;
        length = std::min(length, outSize - op);
        CopyMatch(dst + op, distance, length);
        op += length;
    }
    return op;
}

size_t DecodeRunLengthStage(ByteSpan in, std::span<uint8_t> out) {
    const uint8_t* src = in.data();
    const size_t inSize = in.size();
    uint8_t* dst = out.data();
    const size_t outSize = out.size();
    size_t ip = 0;
    size_t op = 0;
    while (op < outSize && ip < inSize) {
        const unsigned b = src[ip++];
        if (b < 0x80) {
            const size_t run = std::min<size_t>(b + 1, outSize - op);
            const size_t take = std::min(run, inSize - ip);
            std::memcpy(dst + op, src + ip, take);
            ip += take;
            op += take;
            continue;
        }
        if (ip >= inSize) break;
        const unsigned c = src[ip++];
        size_t count = ((size_t{b & 0x1Fu} << 8) | c) + 1;
        const size_t unit = ((b >> 5) & 3u) + 1;
        if (count * unit > outSize - op) count = (outSize - op) / unit;
        if (inSize - ip < unit) break;
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(dst + op, src + ip, unit);
            op += unit;
        }
        ip += unit;
    }
    return op;
}

void UndoColourDelta(std::span<uint8_t> data) {
    // Each byte adds the result three bytes before it: one running sum per colour lane, carried
    // straight across row ends.
    for (size_t i = 3; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(unsigned{data[i]} + unsigned{data[i - 3]});
}

void ApplyColourDelta(std::span<uint8_t> data) {
    for (size_t i = data.size(); i-- > 3;)
        data[i] = static_cast<uint8_t>(unsigned{data[i]} - unsigned{data[i - 3]});
}

Result<PackedPicture> DecodePackedPicture(ByteSpan entry) {
    const auto header = ParsePackedHeader(entry);
    if (!header) return Error{"packed picture header cut short"};
    const uint64_t pixels = uint64_t{header->width} * header->height;
    const uint64_t imageLength = pixels * header->bytesPerPixel;
    const uint64_t rgbLength = pixels * 3;
    if (imageLength > kMaxPackedImageBytes || rgbLength > kMaxPackedImageBytes)
        return Error{"packed picture too large (" + std::to_string(header->width) + "x" +
                     std::to_string(header->height) + ")"};

    PackedPicture result;
    const ByteSpan body = entry.subspan(kPackedHeaderSize);
    const ByteSpan stream = body.first(std::min<size_t>(body.size(), header->packedLength));
    result.damaged = stream.size() < header->packedLength;

    // Room for three bytes per pixel even when the header claims fewer, so that the row copy
    // below never reads past the data.
    std::vector<uint8_t> data(static_cast<size_t>(std::max(imageLength, rgbLength)), 0);
    const std::span<uint8_t> image(data.data(), static_cast<size_t>(imageLength));
    if (header->flags & kPackedRunLength) {
        // Bounded by what the stream can produce and by what the run-length stage can use: a
        // damaged length never allocates more than the picture needs.
        const uint64_t possible = uint64_t{stream.size()} * kMaxDictionaryExpansion + 16;
        const uint64_t usable = imageLength * kMaxRunLengthInputPerByte + 16;
        const uint64_t claimed = header->intermediateLength;
        std::vector<uint8_t> intermediate(
            static_cast<size_t>(std::min({claimed, possible, usable})));
        const size_t made = DecodeDictionaryStage(stream, intermediate);
        if (made < claimed) result.damaged = true;
        const size_t expanded = DecodeRunLengthStage(ByteSpan(intermediate.data(), made), image);
        if (expanded < image.size()) result.damaged = true;
    } else if (DecodeDictionaryStage(stream, image) < image.size()) {
        result.damaged = true;
    }
    if (header->flags & kPackedColourDelta) UndoColourDelta(image);

    Surface& picture = result.picture;
    picture.Resize(header->width, header->height);
    const size_t rowBytes = size_t{header->width} * 3;
    for (int y = 0; y < picture.Height(); ++y)
        std::memcpy(picture.Row(y), data.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
    return result;
}

// ---- Encoder ----

namespace {

// Writes the dictionary-coded stream: one control bit per item, most significant first. A
// fresh control byte follows every eighth item at once, as decoders that fetch it eagerly
// expect to find one there.
class DictionaryWriter {
  public:
    DictionaryWriter() { NewControl(); }

    void Literal(uint8_t v) {
        Bit(false);
        out_.push_back(v);
    }
    void LiteralRun(const uint8_t* p, size_t n) {  // 9..40
        Bit(true);
        out_.push_back(static_cast<uint8_t>(((n - 9) << 2) | 3));
        out_.insert(out_.end(), p, p + n);
    }
    void Short(size_t distance, size_t length) {  // 1..32, 2..4
        Bit(true);
        out_.push_back(static_cast<uint8_t>(((distance - 1) << 2) | (length - 2)));
    }
    void Middle(size_t distance, size_t length) {  // 1..1024, 3..18
        Bit(true);
        const size_t d = distance - 1;
        out_.push_back(static_cast<uint8_t>(0x80 | (d >> 4)));
        out_.push_back(static_cast<uint8_t>(((d & 0x0F) << 4) | (length - 3)));
    }
    void Long(size_t distance, size_t length) {  // 1..16384; 3..255, 256, 1024, 4096
        Bit(true);
        const size_t d = distance - 1;
        out_.push_back(static_cast<uint8_t>(0xC0 | (d >> 8)));
        out_.push_back(static_cast<uint8_t>(d & 0xFF));
        const uint8_t code = length == 4096   ? 0xFF
                             : length == 1024 ? 0xFE
                             : length == 256  ? 0xFD
                                              : static_cast<uint8_t>(length - 3);
        out_.push_back(code);
    }
    Bytes Take() { return std::move(out_); }

  private:
    void NewControl() {
        controlAt_ = out_.size();
        out_.push_back(0);
        items_ = 0;
    }
    void Bit(bool set) {
        if (set) out_[controlAt_] |= static_cast<uint8_t>(0x80u >> items_);
        ++items_;
    }

  public:
    // Called after each item's bytes are written.
    void EndItem() {
        if (items_ == 8) NewControl();
    }

  private:
    Bytes out_;
    size_t controlAt_ = 0;
    int items_ = 0;
};

// The length a match may be coded with: the long form knows 3..255 and exactly 256, 1024 and
// 4096; anything between is coded as the largest fitting length and the rest found again.
size_t CodableLength(size_t length) {
    if (length >= 4096) return 4096;
    if (length >= 1024) return 1024;
    if (length >= 256) return 256;
    return length;
}

// Bits a match of this length and distance costs, 0 when no form holds it.
int MatchCost(size_t length, size_t distance) {
    if (distance <= 32 && length >= 2 && length <= 4) return 9;
    if (distance <= 1024 && length >= 3 && length <= 18) return 17;
    if (length >= 3) return 25;
    return 0;
}

struct Match {
    size_t length = 0;
    size_t distance = 0;
};

class MatchFinder {
  public:
    MatchFinder(ByteSpan data, int depth)
        : data_(data), depth_(depth), head_(kHashSize, -1), prev_(kWindow, -1) {}

    void Insert(size_t p) {
        if (p + 3 > data_.size()) return;
        const uint32_t h = Hash(p);
        prev_[p & (kWindow - 1)] = head_[h];
        head_[h] = static_cast<int64_t>(p);
    }

    // The best match for position p among earlier positions (p itself not yet inserted).
    Match Find(size_t p) const {
        Match best;
        const size_t limit = std::min(kLongestMatch, data_.size() - p);
        if (limit < 2) return best;
        const uint8_t* cur = data_.data() + p;
        if (limit >= 3) {
            int64_t cand = head_[Hash(p)];
            int depth = depth_;
            while (cand >= 0 && depth-- > 0) {
                const size_t c = static_cast<size_t>(cand);
                const size_t distance = p - c;
                if (distance > kWindow) break;
                const uint8_t* old = data_.data() + c;
                // best.length < limit here, so this looks at a byte inside both strings.
                if (old[best.length] == cur[best.length]) {
                    size_t n = 0;
                    while (n < limit && old[n] == cur[n]) ++n;
                    if (n > best.length) {
                        best = {n, distance};
                        if (n >= std::min(limit, kGoodEnough)) break;
                    }
                }
                const int64_t next = prev_[c & (kWindow - 1)];
                if (next >= cand) break;  // the ring slot was reused by a newer position
                cand = next;
            }
        }
        if (best.length < 3) {
            // Two-byte matches only pay in the one-byte short form.
            for (size_t d = 1; d <= 32 && d <= p; ++d) {
                if (cur[0] == cur[-static_cast<ptrdiff_t>(d)] &&
                    cur[1] == cur[1 - static_cast<ptrdiff_t>(d)]) {
                    best = {2, d};
                    break;
                }
            }
        }
        return best;
    }

  private:
    // A match this long already costs under a bit per byte; searching on for a longer one
    // rarely pays for the time on long chains.
    static constexpr size_t kGoodEnough = 128;
    static constexpr size_t kHashBits = 16;
    static constexpr size_t kHashSize = size_t{1} << kHashBits;
    uint32_t Hash(size_t p) const {
        const uint8_t* s = data_.data() + p;
        const uint32_t v = uint32_t{s[0]} | uint32_t{s[1]} << 8 | uint32_t{s[2]} << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    ByteSpan data_;
    int depth_;
    std::vector<int64_t> head_;
    std::vector<int64_t> prev_;
};

// Gain in bits of coding the match rather than its bytes as literals (about 8.25 bits each
// inside literal runs).
int MatchGain(const Match& m) {
    if (m.length < 2) return -1;
    const size_t length = CodableLength(m.length);
    const int cost = MatchCost(length, m.distance);
    if (cost == 0) return -1;
    return static_cast<int>(length) * 33 / 4 - cost;
}

}  // namespace

Bytes EncodeDictionaryStage(ByteSpan data, int chainDepth) {
    DictionaryWriter w;
    MatchFinder finder(data, std::max(1, chainDepth));
    size_t literalStart = 0;
    auto flushLiterals = [&](size_t end) {
        size_t p = literalStart;
        while (end - p >= 9) {
            const size_t n = std::min<size_t>(40, end - p);
            w.LiteralRun(data.data() + p, n);
            w.EndItem();
            p += n;
        }
        for (; p < end; ++p) {
            w.Literal(data[p]);
            w.EndItem();
        }
    };
    size_t p = 0;
    Match pending = finder.Find(0);
    while (p < data.size()) {
        Match m = pending;
        if (MatchGain(m) > 0 && p + 1 < data.size()) {
            // One step of lazy matching: a clearly better match one byte on wins.
            finder.Insert(p);
            const Match next = finder.Find(p + 1);
            if (MatchGain(next) > MatchGain(m) + 8) {
                ++p;
                pending = next;
                continue;
            }
            const size_t length = CodableLength(m.length);
            flushLiterals(p);
            if (MatchCost(length, m.distance) == 9)
                w.Short(m.distance, length);
            else if (MatchCost(length, m.distance) == 17)
                w.Middle(m.distance, length);
            else
                w.Long(m.distance, length);
            w.EndItem();
            for (size_t i = 1; i < length; ++i) finder.Insert(p + i);
            p += length;
            literalStart = p;
            if (p < data.size()) pending = finder.Find(p);
            continue;
        }
        finder.Insert(p);
        ++p;
        if (p < data.size()) pending = finder.Find(p);
    }
    flushLiterals(data.size());
    return w.Take();
}

Bytes EncodeRunLengthStage(ByteSpan data) {
    Bytes out;
    size_t literalStart = 0;
    auto flushLiterals = [&](size_t end) {
        while (literalStart < end) {
            const size_t n = std::min<size_t>(128, end - literalStart);
            out.push_back(static_cast<uint8_t>(n - 1));
            out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(literalStart),
                       data.begin() + static_cast<ptrdiff_t>(literalStart + n));
            literalStart += n;
        }
    };
    size_t p = 0;
    while (p < data.size()) {
        size_t bestUnit = 0;
        size_t bestCount = 0;
        long bestSaving = 0;
        for (size_t unit = 1; unit <= 4 && p + 2 * unit <= data.size(); ++unit) {
            size_t count = 1;
            while (count < 8192 && p + (count + 1) * unit <= data.size() &&
                   std::memcmp(&data[p], &data[p + count * unit], unit) == 0)
                ++count;
            const long saving = static_cast<long>(count * unit) - static_cast<long>(2 + unit) - 1;
            if (count >= 2 && saving > bestSaving) {
                bestSaving = saving;
                bestUnit = unit;
                bestCount = count;
            }
        }
        if (bestUnit == 0) {
            ++p;
            continue;
        }
        flushLiterals(p);
        const size_t c = bestCount - 1;
        out.push_back(static_cast<uint8_t>(0x80 | ((bestUnit - 1) << 5) | (c >> 8)));
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(p),
                   data.begin() + static_cast<ptrdiff_t>(p + bestUnit));
        p += bestCount * bestUnit;
        literalStart = p;
    }
    flushLiterals(data.size());
    return out;
}

Result<Bytes> EncodePackedPicture(const Surface& picture, const PackOptions& options) {
    if (picture.Width() > 0xFFFF || picture.Height() > 0xFFFF)
        return Error{"picture too large for the packed format"};
    const size_t rowBytes = static_cast<size_t>(picture.Width()) * 3;
    const uint64_t total = uint64_t{rowBytes} * static_cast<uint64_t>(picture.Height());
    if (total > kMaxPackedImageBytes) return Error{"picture too large for the packed format"};
    Bytes raw(static_cast<size_t>(total));
    for (int y = 0; y < picture.Height(); ++y)
        std::memcpy(raw.data() + static_cast<size_t>(y) * rowBytes, picture.Row(y), rowBytes);
    Bytes delta = raw;
    ApplyColourDelta(delta);

    Bytes best;
    for (int combination = 0; combination < 4; ++combination) {
        const bool useDelta = (combination & 1) != 0;
        const bool useRunLength = (combination & 2) != 0;
        if ((useDelta && !options.allowColourDelta) || (useRunLength && !options.allowRunLength))
            continue;
        const Bytes& source = useDelta ? delta : raw;
        Bytes intermediate;
        if (useRunLength) intermediate = EncodeRunLengthStage(source);
        const Bytes& stageInput = useRunLength ? intermediate : source;
        const Bytes stream = EncodeDictionaryStage(stageInput, options.chainDepth);
        if (!best.empty() && kPackedHeaderSize + stream.size() >= best.size()) continue;
        uint8_t flags = 0;
        if (useRunLength) flags |= kPackedRunLength;
        if (useDelta) flags |= kPackedColourDelta;
        Bytes entry;
        entry.reserve(kPackedHeaderSize + stream.size());
        entry.push_back(0);
        entry.push_back(0);
        entry.push_back(flags);
        entry.push_back(3);
        AppendLe32(entry, static_cast<uint32_t>(stream.size()));
        AppendLe32(entry, useRunLength ? static_cast<uint32_t>(intermediate.size()) : 0);
        AppendLe16(entry, static_cast<uint16_t>(picture.Width()));
        AppendLe16(entry, static_cast<uint16_t>(picture.Height()));
        entry.insert(entry.end(), stream.begin(), stream.end());
        best = std::move(entry);
    }
    return best;
}

}  // namespace tavrin
