/*
 * Writes a new starter game's source tree into a folder: a story script, a headless play-through
 * with its expectations, a shell build script and a README, all held here as text, plus pictures
 * drawn with two IPA fonts and a synthesized voice and music track. WriteStarterGame refuses a
 * folder that exists and is not empty. It then creates the four source subfolders and writes the
 * pictures, the sounds and the texts, in that order, and last marks build.sh executable. The first
 * failing step returns its message, leaving whatever was already written in place. An empty answer
 * means success.
 */
#include "starter_game.h"

#include <cstdio>
#include <system_error>
#include <vector>

#include "../demo-assets/canvas.h"
#include "../demo-assets/pictures.h"
#include "../demo-assets/sound_synth.h"
#include "core/resources/file_io.h"
#include "core/resources/png_io.h"

namespace fs = std::filesystem;

namespace tvntool {
namespace {

// The story: a scene with a background, a masked character who speaks with a voice, music, a
// choice that sets a variable, two branches and an ending that closes the game.
constexpr char kMainScript[] = R"(; The game starts here: the engine runs the script "main" first.
; Lines: "*" a command, ">" a speaker, "\" the end of a page (wait for a click),
; "{" an option of the choice above, "!" an assignment, ";" a comment, ":" a label.
*music 1
*gra Agarden 12
庭に、やわらかな午後の光が差していた。
\
*gra Bhero C 9
>【ひかり】
*voice VHERO01
「ようこそ。ここから、あなたの物語が始まります」
\
>【ひかり】
「さあ、どちらへ行きましょうか」
\
*select
{庭を歩く
!V001=1
*go garden
{家に戻る
!V001=2
*go home
}
:garden
*clrb 9
花の咲く小道を、ゆっくりと歩いた。
\
*go ending
:home
*gra S000 12
静かな部屋に戻って、窓の外をながめた。
\
:ending
*music -50
おしまい。
\
*exitgame
)";

// The headless play-through of the story, with what it must show: the build script replays it
// (tavrin --headless --input playthrough.input --expect playthrough.input).
constexpr char kPlaythrough[] =
    R"(# A play-through of the starter game for the headless mode: the reader clicks through the
# pages, picks the first option and ends the game; without --until, the run ends when the game
# does (or fails after a minute of game time with no events left). "# expect" lines are
# checked against the state dumps ("state" events) with --expect; see the writer's guide,
# "Playing a game headless".
# expect scene.json /pictures/0 "Agarden"
# expect scene.json /pictures/3 "Bhero"
# expect scene.json /sound/music 1
# expect-text scene.json ようこそ
# expect choice.json /modes/ChoiceMode 1
# expect choice.json /choice/options ["庭を歩く","家に戻る"]
# expect garden.json /V/1 1
# expect-text garden.json 花の咲く小道
@4000 click 400 60
@6000 state scene.json
@6500 click 400 60
@9000 click 400 60
@9500 state choice.json
@9600 move 400 164
@10000 click 400 164
@12200 state garden.json
@12500 click 400 60
@13500 click 400 60
)";

// set -e stops the build at the first failing command, so the headless replay runs only after
// tavrin --check passes. ${TVNTOOL:-tvntool} falls back to the name on the PATH when the variable
// is unset or empty. The replay keeps its config and saves in .headless, beside the sources.
constexpr char kBuildScript[] = R"sh(#!/bin/sh
# Packs the game's sources into game/, checks every script and replays the play-through.
# TVNTOOL and TAVRIN name the programs when they are not on the PATH.
set -e
cd "$(dirname "$0")"
tvntool=${TVNTOOL:-tvntool}
tavrin=${TAVRIN:-tavrin}
mkdir -p game
"$tvntool" pack game/qz_data.tvn --layout S scripts/*.txt
"$tvntool" pack game/qz_gra.tvn --layout M pictures/*.png
"$tvntool" pack game/qz_wav1.tvn --layout M voices/*.wav
# Music loops back to its second second (22050 samples a second).
"$tvntool" pack game/qz_bgm.tvn --layout M --loop-start 44100 music/*.wav
"$tavrin" --check game
mkdir -p .headless
"$tavrin" --headless --game game --config .headless --save-dir .headless \
    --input playthrough.input --expect playthrough.input
echo "game/ is built; play it with: $tavrin game"
)sh";

// The README names each file the other steps write, and the sizes and layouts the engine expects.
// A file renamed in WriteStarterGame or in the scripts needs the same change here.
constexpr char kReadme[] = R"(A starter game for Tavrin, made by "tvntool new".

    ./build.sh          packs the sources into game/, checks them, replays playthrough.input
    tavrin game         plays it

scripts/main.txt        the story (UTF-8); the engine starts with the script "main"
pictures/Agarden.png    a background: 800x600
pictures/Bhero.png      a character: any size up to 800x600, placed at the bottom of the
                        screen (left, right or centre, or full screen without a position)
pictures/Mhero.png      its mask: the same size, grey, white where the character is opaque
                        (or give Bhero.png transparency and tvntool writes the mask)
pictures/sys_*.png,     the pictures the engine draws with; keep their sizes and layouts
pictures/sl_*.png       ("over": the picture's top half is the colour, its bottom half the
                        opacity, grey, white opaque):
  sys_tw0    800x360    the message window, 800x180 over its opacity
  sys_sw     400x96     a choice button, 48 rows over 48 rows of opacity
  sys_sw2    720x96     the same for options longer than 27 bytes
  sys_qbtn   184x110    the quick buttons beside the window: every look, 24-pixel columns
                        side by side
  sys_clickw 360x50     the click-wait mark: 15 frames of 24x25 side by side, over opacity
  sys_gaiji  48x24      the glyphs ◆ and ◇, two 24x24 cells, white on black
  sys_tips   200x320    the glossary card, over its opacity
  sys_blog   800x600    the backlog's backdrop
  sys_bl_bar 128x570    its scroll bar: colour in columns 0-31, opacity in columns 96-127
  sys_bl_cur 24x40      its scroll cursor, over its opacity
  sys_blVR.bmp 192x18   its voice button: colour in the left half, opacity in the right
  sys_cld    184x38     the date plate
  sys_m1btn  150x134    the menu's buttons
  sys_st     136x120    the selection tree's plates: four strips of 30 rows
  sl_load, sl_save, sl_edit 800x600   the load, save and organise screens
  sl_parts   96x368     their buttons and slot icons
voices/VHERO01.wav      a voice (16-bit PCM WAV), played by "*voice VHERO01"
music/M01.wav           music track 1, played by "*music 1"
playthrough.input       a headless play-through with "# expect" lines
build.sh                the build: tvntool pack for each archive, tavrin --check, the
                        play-through

The writer's guide (docs/writing-games.md) starts from this game.
)";

// Views the text's bytes as a byte span without copying them and answers tavrin::WriteFileAtomic's
// result.
bool Write(const fs::path& file, std::string_view text) {
    return tavrin::WriteFileAtomic(
        file, tavrin::ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

std::string WriteStarterGame(const fs::path& dir) {
    std::error_code ec;
    // The error_code overloads do not throw. A path that is a file, or a folder with anything in
    // it, is refused; a missing path or an empty folder goes on.
    if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
        return dir.string() + " already exists and is not an empty folder";
    }
    // create_directories also makes dir itself when it is missing. It succeeds on folders that
    // already exist, so an empty folder passes.
    for (const char* sub : {"scripts", "pictures", "voices", "music"}) {
        fs::create_directories(dir / sub, ec);
        if (ec) return "cannot create " + (dir / sub).string() + ": " + ec.message();
    }
    std::vector<demo::Picture> pictures;
    {
        // The fonts live only in this block, so both are closed before ReleaseFontLibrary runs
        // below.
        auto mincho = demo::Font::Open("IPAMincho");
        auto gothic = demo::Font::Open("IPAGothic");
        if (!mincho || !gothic) return "the IPA fonts are not installed (fonts-ipafont-*)";
        pictures = demo::DrawStarterPictures(*mincho, *gothic);
    }
    demo::ReleaseFontLibrary();
    // Each picture becomes pictures/<name>.png. The names come from DrawStarterPictures and must
    // match the ones the scripts and the README use.
    for (const demo::Picture& p : pictures) {
        const fs::path file = dir / "pictures" / (p.name + ".png");
        if (!tavrin::WritePngFile(p.surface, file)) return "cannot write " + file.string();
    }
    // The voice's name and line match "*voice VHERO01" and the speaker's line in kMainScript. M01
    // is the track "*music 1" plays, according to the README. A change to one needs the others.
    const demo::Sound voice =
        demo::SynthVoice({"VHERO01", "ようこそ。ここから、あなたの物語が始まります"});
    if (!demo::WriteWav(voice, dir / "voices" / "VHERO01.wav")) return "cannot write the voice";
    if (!demo::WriteWav(demo::SynthMusicTrack("M01"), dir / "music" / "M01.wav")) {
        return "cannot write the music";
    }
    // Each text goes to its path in the tree; build.sh and playthrough.input sit at the top, next
    // to README.txt.
    const std::pair<fs::path, std::string_view> texts[] = {
        {dir / "scripts" / "main.txt", kMainScript},
        {dir / "playthrough.input", kPlaythrough},
        {dir / "build.sh", kBuildScript},
        {dir / "README.txt", kReadme},
    };
    for (const auto& [file, text] : texts) {
        if (!Write(file, text)) return "cannot write " + file.string();
    }
    // Adds the execute bits for owner, group and others to the file's existing permissions. A
    // failure here is not reported: the function still answers success.
    fs::permissions(dir / "build.sh",
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    // An empty string tells the caller the game was written.
    return {};
}

}  // namespace tvntool
