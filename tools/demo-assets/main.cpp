// demo-assets: draws and synthesises every picture and sound of the bundled demo game.
//
//   demo-assets OUT_DIR SCRIPT_DIR
//
// writes OUT_DIR/pictures/*.png (packed pictures), OUT_DIR/jpeg/*.jpg, OUT_DIR/music/*.wav,
// OUT_DIR/effects/*.wav, OUT_DIR/loops/*.wav and OUT_DIR/voices/*.wav (one clip for every voice
// line found in the scripts), then OUT_DIR/assets.list naming every file written. The output
// depends on nothing but the sources and the fonts, so two runs give the same bytes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"
#include "jpeg_writer.h"
#include "pictures.h"
#include "resources/file_io.h"
#include "resources/png_io.h"
#include "sound_synth.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "demo-assets: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demo-assets OUT_DIR SCRIPT_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path scripts = argv[2];
    std::error_code ec;
    for (const char* sub : {"pictures", "jpeg", "music", "effects", "loops", "voices"}) {
        // Start from empty folders so that a picture or voice removed from the game does not
        // linger in its archive.
        fs::remove_all(out / sub, ec);
        fs::create_directories(out / sub, ec);
        if (ec) return Fail("cannot create " + (out / sub).string() + ": " + ec.message());
    }
    std::vector<std::string> written;

    std::vector<demo::Picture> pictures;
    {
        auto mincho = demo::Font::Open("IPAMincho");
        auto gothic = demo::Font::Open("IPAGothic");
        if (!mincho || !gothic) return Fail("the IPA fonts are not installed (fonts-ipafont-*)");
        pictures = demo::DrawAllPictures(*mincho, *gothic);
    }
    demo::ReleaseFontLibrary();
    for (const demo::Picture& p : pictures) {
        const fs::path file =
            p.jpeg ? out / "jpeg" / (p.name + ".jpg") : out / "pictures" / (p.name + ".png");
        const bool ok = p.jpeg ? demo::WriteJpegFile(p.surface, file, 90)
                               : tavrin::WritePngFile(p.surface, file);
        if (!ok) return Fail("cannot write " + file.string());
        written.push_back(file.lexically_relative(out).string());
    }

    auto writeSounds = [&](const std::vector<demo::Sound>& sounds, const char* sub) {
        for (const demo::Sound& s : sounds) {
            const fs::path file = out / sub / (s.name + ".wav");
            if (!demo::WriteWav(s, file)) return false;
            written.push_back(file.lexically_relative(out).string());
        }
        return true;
    };
    if (!writeSounds(demo::SynthMusic(), "music")) return Fail("cannot write the music");
    if (!writeSounds(demo::SynthEffects(), "effects")) return Fail("cannot write the effects");
    if (!writeSounds(demo::SynthLoops(), "loops")) return Fail("cannot write the loops");
    std::vector<demo::Sound> voices;
    for (const demo::VoiceLine& line : demo::FindVoiceLines(scripts)) {
        voices.push_back(demo::SynthVoice(line));
    }
    if (!writeSounds(voices, "voices")) return Fail("cannot write the voices");

    std::string list;
    for (const auto& name : written) list += name + "\n";
    if (!tavrin::WriteFileAtomic(
            out / "assets.list",
            tavrin::ByteSpan(reinterpret_cast<const uint8_t*>(list.data()), list.size()))) {
        return Fail("cannot write the asset list");
    }
    return 0;
}
