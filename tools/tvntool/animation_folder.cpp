/*
 * Converts between an animation entry and a folder holding its frames, an optional sound and the
 * list file. AnimationEntryFromFolder reads the list line by line, splits each line into words and
 * checks it, loads the files it names into an AnimationSource, and hands that to
 * BuildAnimationEntry. AnimationEntryToFolder works the other way: it splits an entry and writes
 * files and list lines in the form the reader accepts. A frame that reuses another frame's image
 * is written as a list line naming the first frame's file, and read back by pointing at that first
 * frame.
 */
#include "animation_folder.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <string>

#include "core/resources/animation_entry.h"
#include "core/resources/file_io.h"
#include "core/sound/wady.h"
#include "core/sound/wady_encoder.h"
#include "core/sound/wav_file.h"

namespace fs = std::filesystem;
using namespace tavrin;

namespace tvntool {
namespace {

// An animation entry, and so each file of one, fits in 4 GiB.
constexpr uint64_t kEntryLimit = uint64_t{4} << 30;

// Splits on runs of spaces and tabs and never yields an empty word; for example "frame  a.jpg\t0"
// gives three words, and a blank line gives none.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const size_t end = line.find_first_of(" \t", at);
        const size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > at) words.push_back(line.substr(at, stop - at));
        at = stop;
    }
    return words;
}

template <typename T>
bool Number(std::string_view text, T& out) {
    // The whole text must be read as the number: "12x" fails, and so do "" and a value out of T's
    // range, because from_chars then reports an error or stops early.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// A file named by the list: inside the folder only.
bool PlainName(std::string_view name) {
    // has_parent_path rejects "a/b"; "." and ".." have no parent path but still name folders, so
    // they are checked by hand.
    const fs::path p(name);
    return !name.empty() && !p.has_parent_path() && name != "." && name != "..";
}

Result<Bytes> ReadSound(const fs::path& file) {
    const auto data = ReadWholeFile(file, kEntryLimit);
    if (!data) return Error{"cannot read " + file.string()};
    // Anything other than .wav is taken to be a sound already in stored form; a WAV file is
    // encoded with the step codec.
    if (file.extension() != ".wav") return *data;
    auto wav = ParseWav(*data);
    if (!wav) return Error{file.string() + ": " + wav.error()};
    return EncodeStepEntry(wav->samples, wav->format);
}

}  // namespace

bool IsAnimationFolder(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir, ec) && fs::is_regular_file(dir / kAnimationList, ec);
}

Result<Bytes> AnimationEntryFromFolder(const fs::path& dir) {
    const auto list = ReadWholeFile(dir / kAnimationList);
    if (!list) return Error{"cannot read " + (dir / kAnimationList).string()};
    std::string_view text(reinterpret_cast<const char*>(list->data()), list->size());
    AnimationSource s;
    // Maps each frame file name to the index of the first frame that named it.
    std::map<std::string, int32_t> frameOfFile;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line with no newline takes the rest of the text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto w = Words(line);
        // w[0] is never empty, so w[0][0] is safe; lines that start with # are comments.
        if (w.empty() || w[0][0] == '#') continue;
        const auto bad = [&](const std::string& what) {
            return Error{std::string(kAnimationList) + " line " + std::to_string(number) + ": " +
                         what};
        };
        // A key matches only with its exact word count, so "period 50 60" falls through to the
        // error.
        if (w[0] == "period" && w.size() == 2) {
            if (!Number(w[1], s.period)) return bad("period is a number of milliseconds");
        } else if (w[0] == "size" && w.size() == 3) {
            if (!Number(w[1], s.width) || !Number(w[2], s.height)) return bad("size is W H");
        } else if (w[0] == "sound" && w.size() == 2) {
            if (!PlainName(w[1])) return bad("the sound is a file of this folder");
            auto sound = ReadSound(dir / std::string(w[1]));
            if (!sound) return Error{sound.error()};
            // A later sound line replaces an earlier one.
            s.sound = std::move(*sound);
        } else if (w[0] == "frame" && w.size() == 5) {
            AnimationSource::Frame f;
            if (!PlainName(w[1])) return bad("a frame is a file of this folder");
            if (!Number(w[2], f.kind) || !Number(w[3], f.x) || !Number(w[4], f.y))
                return bad("a frame is FILE KIND X Y");
            // Frames that name one file share its data in the entry.
            const auto [seen, first] =
                frameOfFile.try_emplace(std::string(w[1]), static_cast<int32_t>(s.frames.size()));
            // For frames a, b, a, the third frame gets sameDataAs 0 and reads no file.
            if (!first) {
                f.sameDataAs = seen->second;
            } else {
                const auto jpeg = ReadWholeFile(dir / std::string(w[1]), kEntryLimit);
                if (!jpeg) return Error{"cannot read " + (dir / std::string(w[1])).string()};
                f.jpeg = *jpeg;
            }
            s.frames.push_back(std::move(f));
        } else {
            return bad("expected period, size, sound or frame");
        }
    }
    return BuildAnimationEntry(s);
}

std::string AnimationEntryToFolder(ByteSpan entry, const fs::path& dir) {
    auto split = SplitAnimationEntry(entry);
    if (!split) return split.error();
    std::error_code ec;
    // An existing folder is not an error here.
    fs::create_directories(dir, ec);
    if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    std::string list = "period " + std::to_string(split->period) + "\nsize " +
                       std::to_string(split->width) + " " + std::to_string(split->height) + "\n";
    if (!split->sound.empty()) {
        if (!WriteFileAtomic(dir / "sound.wady", split->sound)) return "cannot write the sound";
        list += "sound sound.wady\n";
        // Only sound.wady goes into the list. The WAV copy is written only when decoding succeeds,
        // and a failed WAV write does not fail the call.
        if (auto pcm = DecodeWadyEntry(split->sound, WadyCodec::Step))
            WriteFileAtomic(dir / "sound.wav", EncodeWav(pcm->format, pcm->samples));
    }
    for (size_t i = 0; i < split->frames.size(); ++i) {
        const auto& f = split->frames[i];
        // A frame that shows an earlier frame's data names that frame's file.
        const size_t owner = f.sameDataAs >= 0 ? static_cast<size_t>(f.sameDataAs) : i;
        char name[32];
        // Names are padded to three digits, so frame 1000 becomes 1000.jpg.
        std::snprintf(name, sizeof name, "%03zu.jpg", owner);
        if (owner == i && !WriteFileAtomic(dir / name, f.jpeg))
            return std::string("cannot write ") + name;
        list += "frame " + std::string(name) + " " + std::to_string(f.kind) + " " +
                std::to_string(f.x) + " " + std::to_string(f.y) + "\n";
    }
    // The list is written only after every frame has been written.
    if (!WriteFileAtomic(dir / kAnimationList,
                         ByteSpan(reinterpret_cast<const uint8_t*>(list.data()), list.size())))
        return "cannot write the list";
    return {};
}

}  // namespace tvntool
