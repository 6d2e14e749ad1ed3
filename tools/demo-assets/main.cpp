// demo-assets: draws and synthesises every picture and sound of the bundled demo game.
//
//   demo-assets OUT_DIR SCRIPT_DIR
//
// writes OUT_DIR/pictures/*.png (packed pictures), OUT_DIR/jpeg/*.jpg, OUT_DIR/music/*.wav,
// OUT_DIR/effects/*.wav, OUT_DIR/loops/*.wav and OUT_DIR/voices/*.wav (one clip for every voice
// line found in the scripts, and the settings' test voice), OUT_DIR/anim/NAME/ (animation folders)
// and OUT_DIR/movie/*.mpg, then OUT_DIR/assets.list naming every file written. The output depends
// on nothing but the sources and the fonts, so two runs give the same bytes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"
#include "jpeg_writer.h"
#include "pictures.h"
#include "presentation.h"
#include "core/resources/file_io.h"
#include "core/resources/png_io.h"
#include "sound_synth.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "demo-assets: %s\n", message.c_str());
    return 1;
}

const tavrin::Surface* Find(const std::vector<demo::Picture>& pictures, const std::string& name) {
    for (const demo::Picture& p : pictures) {
        if (p.name == name) return &p.surface;
    }
    return nullptr;
}

// The lantern's animation and the opening movie, made from the scene and the title music.
std::string WritePresentation(const fs::path& out, const std::vector<demo::Picture>& pictures,
                              const std::vector<demo::Sound>& music,
                              std::vector<std::string>& written) {
    const tavrin::Surface* scene = Find(pictures, "Aev01");
    const tavrin::Surface* title = Find(pictures, "Atitle");
    const auto track = std::find_if(music.begin(), music.end(),
                                    [](const demo::Sound& s) { return s.name == "M03"; });
    if (!scene || !title || track == music.end()) return "the presentation's sources are missing";
    const fs::path lantern = out / "anim" / "lantern";
    if (std::string e = demo::WriteLanternAnimation(*scene, lantern); !e.empty()) return e;
    written.push_back(lantern.lexically_relative(out).string());
    const fs::path movie = out / "movie" / "opening.mpg";
    if (std::string e = demo::WriteMovie(movie, demo::OpeningMovie(*title, *track)); !e.empty())
        return "the opening movie: " + e;
    written.push_back(movie.lexically_relative(out).string());
    return {};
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
    for (const char* sub :
         {"pictures", "jpeg", "music", "effects", "loops", "voices", "anim", "movie"}) {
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
    pictures.push_back(demo::FireflySheet());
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
    const std::vector<demo::Sound> music = demo::SynthMusic();
    if (!writeSounds(music, "music")) return Fail("cannot write the music");
    if (!writeSounds(demo::SynthEffects(), "effects")) return Fail("cannot write the effects");
    if (!writeSounds(demo::SynthLoops(), "loops")) return Fail("cannot write the loops");
    std::vector<demo::Sound> voices;
    for (const demo::VoiceLine& line : demo::FindVoiceLines(scripts)) {
        voices.push_back(demo::SynthVoice(line));
    }
    // The settings' "ボイス" button plays this clip, by this name, to try the voice volume.
    voices.push_back(demo::SynthVoice({"TON1145", "こえのおおきさは、このくらいでどうですか？"}));
    if (!writeSounds(voices, "voices")) return Fail("cannot write the voices");

    if (const std::string e = WritePresentation(out, pictures, music, written); !e.empty())
        return Fail(e);

    std::string list;
    for (const auto& name : written) list += name + "\n";
    if (!tavrin::WriteFileAtomic(
            out / "assets.list",
            tavrin::ByteSpan(reinterpret_cast<const uint8_t*>(list.data()), list.size()))) {
        return Fail("cannot write the asset list");
    }
    return 0;
}
