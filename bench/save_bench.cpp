#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "core/resources/packed_picture.h"
#include "core/saves/save_folder.h"
#include "platform/headless/headless_platform.h"
#include "screens/save_slots.h"
#include "shell/engine.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

namespace tavrin {
namespace {

ArchiveMember Script(std::string name, std::string_view text) {
    Bytes entry(text.begin(), text.end());
    NegateBytes(entry);
    return {std::move(name), std::move(entry)};
}

bool WriteArchive(const std::filesystem::path& dir, ArchiveId id,
                  const std::vector<ArchiveMember>& members) {
    const auto archive = BuildArchive(ArchiveLayout(id), members);
    return archive && WriteFileAtomic(dir / std::string(ArchiveFileName(id)), *archive);
}

// A whole slot through the load path, headless: the file read and checked, the story state
// put in place, the background picture and the script of the saved moment restored. The slot
// was saved at a choice with text on the page, a picture on screen and a call on the stack.
// This is what a fuzzer of the load path pays per input.
void BM_LoadSlot(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tavrin-bench-load-slot-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Surface picture(800, 600);
    picture.Fill(40, 80, 120);
    const auto packed = EncodePackedPicture(picture);
    const bool written =
        packed && WriteArchive(dir, ArchiveId::Gra, {{"ABACK", *packed}}) &&
        WriteArchive(dir, ArchiveId::Data,
                     {Script("MAIN", "*gra Aback 1\n*title bench\n*call sub\n"),
                      Script("SUB", "A line of text.\\\n*select\n{one\n*ret\n{two\n*ret\n}\n")});
    if (!written) state.SkipWithError("cannot write the game");
    HeadlessPlatform platform;
    auto e = std::make_unique<TForm1>(platform, Paths{dir, dir, dir / "settings.ini", {}});
    FormCreate(*e);
    for (int round = 0; round < 200; ++round) {
        ApplicationIdle(*e);
        if (round % 2 == 0) Timer1Timer(*e);
        if (round % 50 == 49) e->interp.sleepCountdown = 0;
    }
    SaveSlot(*e, 1, true);
    if (!SaveFolder(dir).SlotExists(1)) state.SkipWithError("the slot was not saved");
    for (auto _ : state) LoadSlot(*e, 1);
    e.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
