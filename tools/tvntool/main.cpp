// tvntool: builds, lists and unpacks .tvn archives.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "core/resources/jpeg_io.h"
#include "core/resources/output_file.h"
#include "core/resources/packed_picture.h"
#include "core/resources/png_io.h"
#include "core/resources/script_codec.h"
#include "core/sound/wady.h"
#include "core/sound/wady_encoder.h"
#include "core/sound/wav_file.h"
#include "core/text/sjis.h"

#include "animation_folder.h"
#include "starter_game.h"
#include "text_commands.h"

namespace fs = std::filesystem;
using namespace tavrin;

namespace {

// A file packed as one entry: entries are at most 4 GiB.
constexpr uint64_t kEntryFileLimit = uint64_t{4} << 30;

constexpr char kUsage[] =
    "usage: tvntool list ARCHIVE\n"
    "       tvntool extract ARCHIVE NAME OUT [--decode] [--codec step|ramp]\n"
    "       tvntool unpack ARCHIVE DIR [--codec step|ramp]\n"
    "       tvntool pack OUT.tvn --layout S|M [--name-width W] [--codec step|ramp]\n"
    "                    [--loop-start SAMPLE] FILE...\n"
    "       tvntool pack OUT.tvn DIR\n"
    "       tvntool sizes PICTURE...\n"
    "       tvntool new DIR\n"
    "       tvntool text export GAMEDIR OUT.pot\n"
    "       tvntool text import GAMEDIR LANG.po OUT_DIR [--strict]\n"
    "  (layout M stores .png files as packed pictures, .wav files as WADY sound and .jpg\n"
    "   files as they are; extract --decode turns picture entries into PNG and sound\n"
    "   entries into WAV; unpack writes every entry so, scripts as UTF-8 .txt, with the\n"
    "   list tvnpack.txt that keeps the index order, the names as stored and the archive's\n"
    "   settings, and pack OUT.tvn DIR builds the archive back from that folder; sizes tells\n"
    "   what each .png or .jpg picture would take packed, against its PNG size; an animation\n"
    "   entry extracts with --decode to a folder of frames, sound and anim.txt, and such a\n"
    "   folder packs back as one FILE; text export writes every line a player reads as a\n"
    "   gettext template, text import a translated catalog as the patch OUT_DIR/qz_data2.tvn;\n"
    "   new writes a starter game's sources and its build script build.sh into DIR)\n";

// The list unpack writes beside the entries' files and pack of a folder reads.
constexpr char kPackList[] = "tvnpack.txt";

int Fail(const std::string& message) {
    std::fprintf(stderr, "tvntool: %s\n", message.c_str());
    return 1;
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "tvntool: %s\n%s", message.c_str(), kUsage);
    return 2;
}

std::string_view AsText(const Bytes& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// An output file: "-" is standard output; a FIFO or a device is written into; a folder, a
// symbolic link to a file and the like are never replaced.
bool WriteOut(const fs::path& file, ByteSpan data) {
    std::string why;
    if (WriteOutputFile(file, data, why)) return true;
    std::fprintf(stderr, "tvntool: cannot write %s: %s\n", file.c_str(), why.c_str());
    return false;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An archive given on the command line: the layout is told by the file name, as the engine
// does (script archives are qz_data*.tvn), else tried as M then S.
std::optional<ArchiveSlot> OpenArchive(const fs::path& file) {
    ArchiveSlot slot;
    slot.fileName = file.filename().string();
    const std::string lower = Lower(slot.fileName);
    const bool script = lower.rfind("qz_data", 0) == 0;
    for (IndexLayout layout : script ? std::vector{IndexLayout::S, IndexLayout::M}
                                     : std::vector{IndexLayout::M, IndexLayout::S}) {
        slot.layout = layout;
        LoadArchiveIndex(slot, file.parent_path().empty() ? fs::path(".") : file.parent_path());
        if (slot.Present()) return slot;
    }
    return std::nullopt;
}

const char* CodecName(WadyCodec codec) {
    return codec == WadyCodec::Step ? "step" : "ramp";
}

// The codec the engine plays an archive's sound entries with, which its file name decides:
// music and animation sound are streamed with the step codec, voices and effects use the ramp
// codec. Nothing for a name the engine does not read sound from.
std::optional<WadyCodec> EngineCodecFor(const fs::path& archive) {
    const std::string name = Lower(archive.filename().string());
    if (name == "qz_bgm.tvn" || name.rfind("qz_anim", 0) == 0) return WadyCodec::Step;
    if (name.rfind("qz_wav", 0) == 0 || name.rfind("qz_se", 0) == 0) return WadyCodec::Ramp;
    return std::nullopt;
}

constexpr char kCodecRule[] =
    "qz_bgm.tvn and qz_anim*.tvn are played with the step codec, qz_wav*.tvn and qz_se*.tvn "
    "with the ramp codec";

// The codec to decode sound entries with: --codec when given; else the one the entries' bytes
// fit (the codec the archive was made with, whatever its file is called now); else the one the
// engine plays the archive with. Says so on stderr when the bytes and the engine disagree, for
// then the game plays these sounds as noise. Nothing, after a message that names --codec, when
// none of these tells.
std::optional<WadyCodec> DecodingCodec(const fs::path& archive,
                                       const std::vector<Bytes>& soundEntries,
                                       std::optional<WadyCodec> given) {
    std::optional<WadyCodec> made;
    bool mixed = false;
    for (const Bytes& entry : soundEntries) {
        const auto fit = WadyCodecOfEntry(entry);
        if (!fit) continue;
        if (made && *made != *fit) mixed = true;
        made = fit;
    }
    if (mixed) made.reset();
    const std::string name = archive.filename().string();
    const std::optional<WadyCodec> engine = EngineCodecFor(archive);
    if (given) {
        if (made && *made != *given) {
            std::fprintf(stderr,
                         "tvntool: warning: %s: the sounds look made with the %s codec; decoding "
                         "with %s as --codec says\n",
                         name.c_str(), CodecName(*made), CodecName(*given));
        }
        return given;
    }
    if (made) {
        if (engine && *engine != *made) {
            std::fprintf(stderr,
                         "tvntool: warning: %s holds sound made with the %s codec, but the engine "
                         "plays this archive with the %s codec, so the game plays it as noise; "
                         "pack the sound again with --codec %s\n",
                         name.c_str(), CodecName(*made), CodecName(*engine), CodecName(*engine));
        }
        return made;
    }
    if (engine) return engine;
    std::fprintf(stderr,
                 "tvntool: cannot tell which codec the sound of %s was made with: %s; give "
                 "--codec step or --codec ramp\n",
                 name.c_str(), mixed ? "its entries fit different codecs" : kCodecRule);
    return std::nullopt;
}

std::optional<WadyCodec> ParseCodec(std::string_view v) {
    if (v == "step") return WadyCodec::Step;
    if (v == "ramp") return WadyCodec::Ramp;
    return std::nullopt;
}

// An entry's name as the index holds it, case kept.
const std::string& StoredName(const ArchiveSlot& slot, size_t k) {
    return k < slot.storedNames.size() ? slot.storedNames[k] : slot.names[k];
}

int List(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage("list takes one archive");
    const auto slot = OpenArchive(args[0]);
    if (!slot) return Fail("cannot read the archive " + args[0]);
    for (int i = 0; i < slot->Count(); ++i) {
        const auto k = static_cast<size_t>(i);
        std::printf("%s\t%u\t%u\n", Cp932ToUtf8(StoredName(*slot, k)).c_str(), slot->offsets[k],
                    slot->sizes[k]);
    }
    return 0;
}

int Extract(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    bool decode = false;
    std::optional<WadyCodec> codec;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--decode") {
            decode = true;
        } else if (a == "--codec" && i + 1 < args.size()) {
            codec = ParseCodec(args[++i]);
            if (!codec) return Usage("--codec is step or ramp");
        } else if (a.rfind("--", 0) == 0) {
            return Usage("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 3) return Usage("extract takes ARCHIVE NAME OUT");
    const auto slot = OpenArchive(positional[0]);
    if (!slot) return Fail("cannot read the archive " + positional[0]);
    const auto name = Utf8ToCp932(positional[1]);
    const int index = name ? FindEntry(*slot, *name) : -1;
    if (index < 0) return Fail("no entry " + positional[1] + " in " + positional[0]);
    const auto data = ReadEntry(*slot, index);
    if (!data) return Fail("cannot read entry " + positional[1]);
    if (!decode) return WriteOut(positional[2], *data) ? 0 : 1;
    if (slot->layout == IndexLayout::S) {
        const std::string text = DecodeScriptEntry(*data);
        return WriteOut(positional[2],
                        ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
                   ? 0
                   : 1;
    }
    // Animation entries become a folder that pack takes back as one FILE.
    if (Lower(slot->fileName).rfind("qz_anim", 0) == 0 && !IsWady(*data)) {
        if (positional[2] == "-") return Usage("an animation entry decodes to a folder, not to -");
        const std::string error = tvntool::AnimationEntryToFolder(*data, positional[2]);
        return error.empty() ? 0 : Fail(positional[1] + ": " + error);
    }
    if (IsWady(*data)) {
        const auto use = DecodingCodec(positional[0], {*data}, codec);
        if (!use) return 1;
        auto sound = DecodeWadyEntry(*data, *use);
        if (!sound) return Fail(positional[1] + ": " + sound.error());
        return WriteOut(positional[2], EncodeWav(sound->format, sound->samples)) ? 0 : 1;
    }
    // Picture archives: packed entries (qz_gra*.tvn) and JPEG entries (qz_gjp.tvn) become PNG.
    std::string lower = slot->fileName;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("qz_gra", 0) == 0 || lower.rfind("qz_gjp", 0) == 0) {
        Surface picture;
        if (lower.rfind("qz_gjp", 0) == 0) {
            auto decoded = DecodeJpeg(*data);
            if (!decoded) return Fail(positional[1] + ": " + decoded.error());
            picture = std::move(*decoded);
        } else {
            auto decoded = DecodePackedPicture(*data);
            if (!decoded) return Fail(positional[1] + ": " + decoded.error());
            if (decoded->damaged)
                std::fprintf(stderr, "tvntool: %s is damaged; writing what decoded\n",
                             positional[1].c_str());
            picture = std::move(decoded->picture);
        }
        auto png = EncodePng(picture);
        if (!png) return Fail(positional[1] + ": " + png.error());
        return WriteOut(positional[2], *png) ? 0 : 1;
    }
    return Fail("--decode does not know how to decode entry " + positional[1]);
}

// How pack turns one file into an entry.
struct PackSettings {
    IndexLayout layout = IndexLayout::M;
    std::optional<WadyCodec> codec;
    StepEncodeOptions stepOptions;
    std::string maskName;     // Shift-JIS: a character picture's mask entry; empty for other names
    bool maskPacked = false;  // the pack holds that mask entry from a file of its own
};

// One file packed: its entry, and the mask entry made from a character picture's alpha.
struct PackedFile {
    Bytes data;
    Bytes mask;  // empty when there is none
};

// The mask the engine reads for a character picture: grey, opacity in every byte.
Surface MaskFromAlpha(const PngWithAlpha& png) {
    Surface mask(png.picture.Width(), png.picture.Height());
    const auto width = static_cast<size_t>(mask.Width());
    for (int y = 0; y < mask.Height(); ++y) {
        uint8_t* row = mask.Row(y);
        const uint8_t* alpha = png.alpha.data() + static_cast<size_t>(y) * width;
        for (size_t x = 0; x < width; ++x) std::memset(row + 3 * x, alpha[x], 3);
    }
    return mask;
}

// The entry for one file: .txt scripts (layout S) encoded, .png pictures packed and .wav sound
// compressed (layout M), everything else stored as it is. A PNG's transparent pixels become a
// character picture's mask, or the picture is refused: the engine's pictures have no alpha.
Result<PackedFile> EntryFromFile(const fs::path& file, const fs::path& out, const PackSettings& p) {
    if (tvntool::IsAnimationFolder(file)) {
        auto entry = tvntool::AnimationEntryFromFolder(file);
        if (!entry) return Error{entry.error()};
        return PackedFile{std::move(*entry), {}};
    }
    const auto data = ReadWholeFile(file, kEntryFileLimit);
    if (!data) return Error{"cannot read " + file.string()};
    const std::string ext = Lower(file.extension().string());
    if (p.layout == IndexLayout::S && ext == ".txt") {
        std::vector<std::string> lookAlikes;
        auto encoded = EncodeScriptSource(AsText(*data), &lookAlikes);
        for (const std::string& l : lookAlikes) {
            std::fprintf(stderr, "tvntool: warning: %s: %s\n", file.c_str(), l.c_str());
        }
        if (!encoded) {
            // Every fault of the file, one a line, each under the file's name.
            std::string faults;
            for (std::string_view rest = encoded.error(); !rest.empty();) {
                const size_t end = std::min(rest.find('\n'), rest.size());
                if (!faults.empty()) faults += "\ntvntool: ";
                faults += file.string() + ": " + std::string(rest.substr(0, end));
                rest.remove_prefix(std::min(end + 1, rest.size()));
            }
            return Error{faults};
        }
        return PackedFile{std::move(*encoded), {}};
    }
    if (p.layout == IndexLayout::M && ext == ".png") {
        // Pictures are stored in the engine's packed format; JPEG files go in as they are.
        auto png = DecodePngWithAlpha(*data);
        if (!png) return Error{file.string() + ": " + png.error()};
        auto packed = EncodePackedPicture(png->picture);
        if (!packed) return Error{file.string() + ": " + packed.error()};
        PackedFile result{std::move(*packed), {}};
        if (png->alpha.empty()) return result;
        if (p.maskName.empty()) {
            return Error{file.string() +
                         ": has transparent pixels, which the engine does not show: only a "
                         "character picture (a name beginning with B) gets its mask (M) made "
                         "from them; flatten this picture, or draw a system picture's mask "
                         "into its right or bottom half"};
        }
        if (p.maskPacked) {
            std::fprintf(stderr,
                         "tvntool: warning: %s: its transparency is not used; the mask %s "
                         "comes from its own file\n",
                         file.c_str(), Cp932ToUtf8(p.maskName).c_str());
            return result;
        }
        auto mask = EncodePackedPicture(MaskFromAlpha(*png));
        if (!mask) return Error{file.string() + ": " + mask.error()};
        result.mask = std::move(*mask);
        return result;
    }
    if (p.layout == IndexLayout::M && ext == ".wav") {
        auto wav = ParseWav(*data);
        if (!wav) return Error{file.string() + ": " + wav.error()};
        const std::optional<WadyCodec> chosen = p.codec ? p.codec : EngineCodecFor(out);
        if (!chosen) {
            return Error{file.string() + ": cannot tell which codec to store sound in " +
                         out.filename().string() + " with: " + kCodecRule +
                         "; give --codec step or --codec ramp"};
        }
        const WadyCodec use = *chosen;
        if (use == WadyCodec::Ramp && p.stepOptions.loopStartFrame) {
            return Error{"--loop-start is for music, stored with the step codec"};
        }
        auto encoded = EncodeWadyEntry(wav->samples, wav->format, use, p.stepOptions);
        if (!encoded) return Error{file.string() + ": " + encoded.error()};
        return PackedFile{std::move(*encoded), {}};
    }
    return PackedFile{*data, {}};
}

// One line of the pack list: the entry's name as stored, its file in the folder, and the loop
// frame of a music entry.
struct ListedEntry {
    std::string name;  // UTF-8
    std::string file;
    std::optional<uint32_t> loopFrame;
};

struct PackList {
    std::optional<IndexLayout> layout;
    uint32_t nameWidth = 0;
    std::optional<WadyCodec> codec;
    std::vector<ListedEntry> entries;
};

std::optional<uint32_t> ParseCount(std::string_view text) {
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// The pack list: "layout S|M", "name-width W" and "codec step|ramp" lines, then one
// NAME<TAB>FILE[<TAB>loop=FRAME] line per entry in index order; "#" lines are comments.
Result<PackList> ParsePackList(std::string_view text) {
    PackList list;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        const auto bad = [&](const std::string& what) {
            return Error{std::string(kPackList) + " line " + std::to_string(number) + ": " + what};
        };
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            const size_t space = line.find(' ');
            const std::string_view key = line.substr(0, space);
            const std::string_view value =
                space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
            if (key == "layout" && (value == "S" || value == "M")) {
                list.layout = value == "S" ? IndexLayout::S : IndexLayout::M;
            } else if (key == "name-width" && ParseCount(value)) {
                list.nameWidth = *ParseCount(value);
            } else if (key == "codec" && ParseCodec(value)) {
                list.codec = ParseCodec(value);
            } else {
                return bad("expected layout, name-width, codec or NAME<TAB>FILE");
            }
            continue;
        }
        ListedEntry entry{std::string(line.substr(0, tab)), {}, {}};
        std::string_view rest = line.substr(tab + 1);
        const size_t tab2 = rest.find('\t');
        entry.file = std::string(rest.substr(0, tab2));
        if (tab2 != std::string_view::npos) {
            const std::string_view extra = rest.substr(tab2 + 1);
            if (extra.rfind("loop=", 0) != 0 || !ParseCount(extra.substr(5))) {
                return bad("the third field is loop=FRAME");
            }
            entry.loopFrame = ParseCount(extra.substr(5));
        }
        // The list names files inside its folder only.
        const fs::path file(entry.file);
        if (entry.name.empty() || entry.file.empty() || file.has_parent_path() ||
            entry.file == "." || entry.file == ".." || entry.file == kPackList) {
            return bad("an entry needs a name and a file of this folder");
        }
        list.entries.push_back(std::move(entry));
    }
    return list;
}

// A folder without a list: every file but the list, by name, each entry named after its stem.
PackList ListFolder(const fs::path& dir) {
    PackList list;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file() && e.path().filename() != kPackList) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        list.entries.push_back({f.stem().string(), f.filename().string(), {}});
    }
    return list;
}

int Pack(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("pack needs an output file");
    const fs::path out = args[0];
    std::optional<IndexLayout> layout;
    uint32_t nameWidth = 0;
    PackSettings settings;
    std::vector<fs::path> files;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--layout" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (v == "S")
                layout = IndexLayout::S;
            else if (v == "M")
                layout = IndexLayout::M;
            else
                return Usage("--layout is S or M");
        } else if (a == "--name-width" && i + 1 < args.size()) {
            const auto width = ParseCount(args[++i]);
            if (!width) return Usage("--name-width needs a number");
            nameWidth = *width;
        } else if (a == "--codec" && i + 1 < args.size()) {
            settings.codec = ParseCodec(args[++i]);
            if (!settings.codec) return Usage("--codec is step or ramp");
        } else if (a == "--loop-start" && i + 1 < args.size()) {
            const auto frame = ParseCount(args[++i]);
            if (!frame) return Usage("--loop-start needs a sample number");
            settings.stepOptions.loopStartFrame = *frame;
        } else if (a.rfind("--", 0) == 0) {
            return Usage("unknown option " + a);
        } else {
            files.emplace_back(a);
        }
    }
    std::error_code ec;
    std::vector<ListedEntry> entries;
    fs::path folder;
    if (files.size() == 1 && fs::is_directory(files[0], ec) &&
        !tvntool::IsAnimationFolder(files[0])) {
        // A whole folder, in the order and with the names and settings of its list.
        folder = files[0];
        PackList list = ListFolder(folder);
        if (const auto text = ReadWholeFile(folder / kPackList)) {
            auto parsed = ParsePackList(AsText(*text));
            if (!parsed) return Fail((folder / parsed.error()).string());
            list = std::move(*parsed);
        }
        if (!layout) layout = list.layout;
        if (!layout) {
            layout = Lower(out.filename().string()).rfind("qz_data", 0) == 0 ? IndexLayout::S
                                                                             : IndexLayout::M;
        }
        if (nameWidth == 0) nameWidth = list.nameWidth;
        if (!settings.codec) settings.codec = list.codec;
        entries = std::move(list.entries);
    } else {
        if (!layout) return Usage("pack needs --layout S or --layout M");
        for (const fs::path& file : files) {
            // Entries are named after the file's stem: the engine asks for "sys_sw", not
            // "sys_sw.png".
            entries.push_back({file.stem().string(), file.string(), {}});
        }
    }
    settings.layout = *layout;
    if (const auto engine = EngineCodecFor(out);
        engine && settings.codec && *engine != *settings.codec) {
        std::fprintf(stderr,
                     "tvntool: warning: the engine plays %s with the %s codec; its sound stored "
                     "with the %s codec plays as noise in the game\n",
                     out.filename().c_str(), CodecName(*engine), CodecName(*settings.codec));
    }
    std::set<std::string> packedNames;  // upper-cased Shift-JIS
    for (const ListedEntry& entry : entries) {
        if (const auto name = Utf8ToCp932(entry.name)) packedNames.insert(SjisUpper(*name));
    }
    std::vector<ArchiveMember> members;
    for (const ListedEntry& entry : entries) {
        ArchiveMember m;
        const auto name = Utf8ToCp932(entry.name);
        if (!name) return Fail(entry.name + ": the name cannot be written in code page 932");
        m.name = *name;
        PackSettings one = settings;
        if (entry.loopFrame) one.stepOptions.loopStartFrame = entry.loopFrame;
        if (name->size() > 1 && ((*name)[0] == 'B' || (*name)[0] == 'b')) {
            one.maskName = "M" + name->substr(1);
            one.maskPacked = packedNames.count(SjisUpper(one.maskName)) > 0;
        }
        const fs::path file = folder.empty() ? fs::path(entry.file) : folder / entry.file;
        auto packed = EntryFromFile(file, out, one);
        if (!packed) return Fail(packed.error());
        m.data = std::move(packed->data);
        members.push_back(std::move(m));
        if (!packed->mask.empty()) {
            std::fprintf(stderr, "tvntool: %s: the mask made from the transparency of %s\n",
                         Cp932ToUtf8(one.maskName).c_str(), file.c_str());
            members.push_back({one.maskName, std::move(packed->mask)});
        }
    }
    auto archive = BuildArchive(*layout, members, nameWidth);
    if (!archive) return Fail(archive.error());
    return WriteOut(out, *archive) ? 0 : 1;
}

// A file name for an entry: its stored name in UTF-8 with every byte that could leave the
// folder or trouble a shell replaced, made unique in the folder.
std::string FileNameFor(const std::string& storedUtf8, const std::string& ext,
                        std::set<std::string>& taken) {
    std::string base;
    for (char c : storedUtf8) {
        const auto u = static_cast<unsigned char>(c);
        base.push_back(u < 0x20 || c == '/' || c == '\\' ? '_' : c);
    }
    if (base.empty() || base == "." || base == "..") base = "_" + base;
    std::string name = base + ext;
    for (int n = 2; !taken.insert(Lower(name)).second || name == kPackList; ++n) {
        name = base + "~" + std::to_string(n) + ext;
    }
    return name;
}

// Writes every entry of an archive into a folder in the form pack takes back: scripts as UTF-8
// text, packed pictures as PNG, sound as WAV, JPEG as it is, anything else as raw bytes; and the
// list that keeps the index order, the stored names, the name width, the codec and the loops.
int Unpack(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::optional<WadyCodec> codec;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--codec" && i + 1 < args.size()) {
            codec = ParseCodec(args[++i]);
            if (!codec) return Usage("--codec is step or ramp");
        } else if (args[i].rfind("--", 0) == 0) {
            return Usage("unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) return Usage("unpack takes ARCHIVE DIR");
    const fs::path archive = positional[0];
    const fs::path dir = positional[1];
    if (dir == "-") return Usage("unpack writes a folder of files; - is not one");
    const auto slot = OpenArchive(archive);
    if (!slot) return Fail("cannot read the archive " + archive.string());
    std::vector<Bytes> soundEntries;
    for (int i = 0; i < slot->Count() && slot->layout == IndexLayout::M; ++i) {
        auto data = ReadEntry(*slot, i);
        if (data && IsWady(*data)) soundEntries.push_back(std::move(*data));
    }
    std::optional<WadyCodec> decoding;
    if (!soundEntries.empty()) {
        decoding = DecodingCodec(archive, soundEntries, codec);
        if (!decoding) return 1;
    }
    soundEntries.clear();
    // The list records the codec the sound was decoded with, so pack stores it the same way.
    const WadyCodec sound =
        decoding.value_or(codec.value_or(EngineCodecFor(archive).value_or(WadyCodec::Ramp)));
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Fail("cannot create " + dir.string());
    const std::string lower = Lower(slot->fileName);
    const bool pictures = lower.rfind("qz_gra", 0) == 0;
    std::string list = "# tvntool pack list: the archive's settings, then NAME<TAB>FILE";
    list += "[<TAB>loop=FRAME] per entry, in index order\n";
    list += slot->layout == IndexLayout::S ? "layout S\n" : "layout M\n";
    if (slot->layout == IndexLayout::M)
        list += "name-width " + std::to_string(slot->nameWidth) + "\n";
    list += sound == WadyCodec::Step ? "codec step\n" : "codec ramp\n";
    std::set<std::string> taken;
    for (int i = 0; i < slot->Count(); ++i) {
        const auto k = static_cast<size_t>(i);
        const std::string name = Cp932ToUtf8(StoredName(*slot, k));
        const auto data = ReadEntry(*slot, i);
        if (!data) return Fail("cannot read entry " + name);
        Bytes bytes = *data;
        std::string ext = ".bin";
        std::string extra;
        if (slot->layout == IndexLayout::S) {
            // Only a script that comes back byte for byte is written as text.
            const std::string text = DecodeScriptEntry(*data);
            const auto again = EncodeScriptSource(text);
            if (again && *again == *data) {
                bytes.assign(text.begin(), text.end());
                ext = ".txt";
            }
        } else if (IsWady(*data)) {
            auto decoded = DecodeWadyEntry(*data, sound);
            const auto header = ParseWadyHeader(*data);
            if (decoded && header) {
                bytes = EncodeWav(decoded->format, decoded->samples);
                ext = ".wav";
                if (sound == WadyCodec::Step && header->loopStart > 0 && header->channels > 0) {
                    extra = "\tloop=" + std::to_string(header->loopStart / header->channels);
                }
            }
        } else if (data->size() >= 2 && (*data)[0] == 0xFF && (*data)[1] == 0xD8) {
            ext = ".jpg";
        } else if (pictures) {
            auto decoded = DecodePackedPicture(*data);
            if (decoded && !decoded->damaged) {
                if (auto png = EncodePng(decoded->picture)) {
                    bytes = std::move(*png);
                    ext = ".png";
                }
            }
        }
        if (ext == ".bin") {
            std::fprintf(stderr, "tvntool: %s is kept as raw bytes\n", name.c_str());
        }
        const std::string file = FileNameFor(name, ext, taken);
        if (!WriteOut(dir / file, bytes)) return 1;
        list += name + "\t" + file + extra + "\n";
    }
    return WriteOut(dir / kPackList,
                    ByteSpan(reinterpret_cast<const uint8_t*>(list.data()), list.size()))
               ? 0
               : 1;
}

// For each picture, the size of its packed entry against its size as PNG (the file itself, or
// the JPEG's pixels encoded as PNG): what the packed archives cost against the usual format.
int Sizes(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("sizes needs picture files");
    uint64_t pngTotal = 0;
    uint64_t packedTotal = 0;
    std::printf("NAME\tWIDTH\tHEIGHT\tPNG\tPACKED\tRATIO\tSTAGES\n");
    for (const auto& arg : args) {
        const fs::path file(arg);
        const auto data = ReadWholeFile(file, kEntryFileLimit);
        if (!data) return Fail("cannot read " + file.string());
        const bool png = Lower(file.extension().string()) == ".png";
        auto picture = png ? DecodePng(*data) : DecodeJpeg(*data);
        if (!picture) return Fail(file.string() + ": " + picture.error());
        size_t pngSize = data->size();
        if (!png) {
            const auto encoded = EncodePng(*picture);
            if (!encoded) return Fail(file.string() + ": " + encoded.error());
            pngSize = encoded->size();
        }
        const auto packed = EncodePackedPicture(*picture);
        if (!packed) return Fail(file.string() + ": " + packed.error());
        const uint8_t flags = (*packed)[2];
        std::string stages = "dictionary";
        if (flags & kPackedRunLength) stages += "+run-length";
        if (flags & kPackedColourDelta) stages += "+colour-delta";
        std::printf("%s\t%d\t%d\t%zu\t%zu\t%.2f\t%s\n", file.filename().c_str(), picture->Width(),
                    picture->Height(), pngSize, packed->size(),
                    static_cast<double>(packed->size()) / static_cast<double>(pngSize),
                    stages.c_str());
        pngTotal += pngSize;
        packedTotal += packed->size();
    }
    std::printf(
        "total\t\t\t%llu\t%llu\t%.2f\n", static_cast<unsigned long long>(pngTotal),
        static_cast<unsigned long long>(packedTotal),
        static_cast<double>(packedTotal) / static_cast<double>(std::max<uint64_t>(pngTotal, 1)));
    return 0;
}

int Run(const std::string& verb, const std::vector<std::string>& args) {
    if (verb == "list") return List(args);
    if (verb == "extract") return Extract(args);
    if (verb == "pack") return Pack(args);
    if (verb == "unpack") return Unpack(args);
    if (verb == "sizes") return Sizes(args);
    if (verb == "new") {
        if (args.size() != 1) return Usage("new takes DIR");
        const std::string error = tvntool::WriteStarterGame(args[0]);
        if (!error.empty()) return Fail(error);
        std::fprintf(stderr, "tvntool: a starter game in %s: run %s/build.sh, then play %s/game\n",
                     args[0].c_str(), args[0].c_str(), args[0].c_str());
        return 0;
    }
    if (verb == "text") return tvntool::TextCommand(args);
    if (verb == "--help" || verb == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    return Usage("unknown verb " + verb);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("no verb given");
    const std::string verb = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        return Run(verb, args);
    } catch (const std::bad_alloc&) {
        // An entry whose index claims gigabytes (a damaged archive) ends here, not in an abort.
        return Fail("not enough memory for " + verb +
                    " (an entry or file larger than memory "
                    "allows; a damaged archive's index can claim up to 4 GiB for one entry)");
    }
}
