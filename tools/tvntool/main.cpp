// tvntool: builds, lists and unpacks .tvn archives.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "resources/archive.h"
#include "resources/file_io.h"
#include "resources/jpeg_io.h"
#include "resources/packed_picture.h"
#include "resources/png_io.h"
#include "resources/script_codec.h"
#include "sound/wady.h"
#include "sound/wady_encoder.h"
#include "sound/wav_file.h"
#include "text/sjis.h"

namespace fs = std::filesystem;
using namespace tavrin;

namespace {

constexpr char kUsage[] =
    "usage: tvntool list ARCHIVE\n"
    "       tvntool extract ARCHIVE NAME OUT [--decode] [--codec step|ramp]\n"
    "       tvntool pack OUT.tvn --layout S|M [--name-width W] [--codec step|ramp]\n"
    "                    [--loop-start SAMPLE] FILE...\n"
    "       tvntool sizes PICTURE...\n"
    "  (layout M stores .png files as packed pictures, .wav files as WADY sound and .jpg\n"
    "   files as they are; extract --decode turns picture entries into PNG and sound\n"
    "   entries into WAV; sizes tells what each .png or .jpg picture would take packed,\n"
    "   against its PNG size)\n";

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

bool WriteOut(const fs::path& file, ByteSpan data) {
    if (WriteFileAtomic(file, data)) return true;
    std::fprintf(stderr, "tvntool: cannot write %s\n", file.c_str());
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

// Which codec an archive's sound entries use: music and animation sound are streamed with the
// step codec, voices and effects use the ramp codec.
WadyCodec CodecForArchive(const fs::path& archive) {
    const std::string name = Lower(archive.filename().string());
    const bool step = name == "qz_bgm.tvn" || name.rfind("qz_anim", 0) == 0;
    return step ? WadyCodec::Step : WadyCodec::Ramp;
}

std::optional<WadyCodec> ParseCodec(std::string_view v) {
    if (v == "step") return WadyCodec::Step;
    if (v == "ramp") return WadyCodec::Ramp;
    return std::nullopt;
}

int List(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage("list takes one archive");
    const auto slot = OpenArchive(args[0]);
    if (!slot) return Fail("cannot read the archive " + args[0]);
    for (int i = 0; i < slot->Count(); ++i) {
        const auto k = static_cast<size_t>(i);
        std::printf("%s\t%u\t%u\n", Cp932ToUtf8(slot->names[k]).c_str(), slot->offsets[k],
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
    if (IsWady(*data)) {
        auto sound = DecodeWadyEntry(*data, codec.value_or(CodecForArchive(positional[0])));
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

int Pack(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("pack needs an output file");
    const fs::path out = args[0];
    std::optional<IndexLayout> layout;
    uint32_t nameWidth = 0;
    std::optional<WadyCodec> codec;
    StepEncodeOptions stepOptions;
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
            try {
                nameWidth = static_cast<uint32_t>(std::stoul(args[++i]));
            } catch (const std::exception&) {
                return Usage("--name-width needs a number");
            }
        } else if (a == "--codec" && i + 1 < args.size()) {
            codec = ParseCodec(args[++i]);
            if (!codec) return Usage("--codec is step or ramp");
        } else if (a == "--loop-start" && i + 1 < args.size()) {
            try {
                stepOptions.loopStartFrame = static_cast<uint32_t>(std::stoul(args[++i]));
            } catch (const std::exception&) {
                return Usage("--loop-start needs a sample number");
            }
        } else if (a.rfind("--", 0) == 0) {
            return Usage("unknown option " + a);
        } else {
            files.emplace_back(a);
        }
    }
    if (!layout) return Usage("pack needs --layout S or --layout M");
    std::vector<ArchiveMember> members;
    for (const fs::path& file : files) {
        const auto data = ReadWholeFile(file);
        if (!data) return Fail("cannot read " + file.string());
        ArchiveMember m;
        const bool script = *layout == IndexLayout::S && file.extension() == ".txt";
        // Entries are named after the file's stem: the engine asks for "sys_sw", not
        // "sys_sw.png".
        const auto name = Utf8ToCp932(file.stem().string());
        if (!name) return Fail(file.string() + ": the name cannot be written in code page 932");
        m.name = *name;
        std::string ext = file.extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (*layout == IndexLayout::M && ext == ".png") {
            // Pictures are stored in the engine's packed format; JPEG files go in as they are.
            auto picture = DecodePng(*data);
            if (!picture) return Fail(file.string() + ": " + picture.error());
            auto packed = EncodePackedPicture(*picture);
            if (!packed) return Fail(file.string() + ": " + packed.error());
            m.data = std::move(*packed);
        } else if (script) {
            auto encoded = EncodeScriptSource(AsText(*data));
            if (!encoded) return Fail(file.string() + ": " + encoded.error());
            m.data = std::move(*encoded);
        } else if (*layout == IndexLayout::M && Lower(file.extension().string()) == ".wav") {
            auto wav = ParseWav(*data);
            if (!wav) return Fail(file.string() + ": " + wav.error());
            const WadyCodec use = codec.value_or(CodecForArchive(out));
            if (use == WadyCodec::Ramp && stepOptions.loopStartFrame) {
                return Usage("--loop-start is for music, stored with the step codec");
            }
            auto encoded = EncodeWadyEntry(wav->samples, wav->format, use, stepOptions);
            if (!encoded) return Fail(file.string() + ": " + encoded.error());
            m.data = std::move(*encoded);
        } else {
            m.data = *data;
        }
        members.push_back(std::move(m));
    }
    auto archive = BuildArchive(*layout, members, nameWidth);
    if (!archive) return Fail(archive.error());
    return WriteOut(out, *archive) ? 0 : 1;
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
        const auto data = ReadWholeFile(file);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("no verb given");
    const std::string verb = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (verb == "list") return List(args);
    if (verb == "extract") return Extract(args);
    if (verb == "pack") return Pack(args);
    if (verb == "sizes") return Sizes(args);
    if (verb == "--help" || verb == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    return Usage("unknown verb " + verb);
}
