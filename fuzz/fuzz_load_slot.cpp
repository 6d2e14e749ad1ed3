// A whole slot file through the load path of a running engine: the file read and checked, every
// value put in place, the pictures and the script of the saved moment restored, and a few idle
// rounds of the game resumed from there. The engine is made once; each input is loaded into it
// as a player loads one slot after another.
//
// The first byte chooses how the rest becomes the slot file: bit 0 clear, the rest is the file
// as it is (any size); bit 0 set, the next four bytes give an offset and the bytes after them
// are laid over a slot saved by the game at that offset, so that the fuzzer reaches the values
// deep inside a file of the right size.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/resources/packed_picture.h"
#include "core/saves/save_folder.h"
#include "fuzz_game.h"
#include "screens/save_slots.h"
#include "shell/startup.h"

using namespace tavrin;

namespace {

constexpr int kSlot = 1;

// A game with a script of text, pictures and a choice, started and played to its choice. Its
// picture comes at once (transition 0): a load that resumes before it would otherwise spend each
// input's time in a transition, which other targets fuzz.
struct LoadedGame {
    HeadlessPlatform platform;
    std::unique_ptr<TForm1> engine;
    Bytes saved;  // the slot the game saved at its choice

    LoadedGame() {
        const auto& dir = fuzzing::GameDir("load-slot");
        // A small background: every load decodes it again, and a whole screen's picture would
        // take most of each input's time without reaching more of the load path.
        Surface picture(32, 24);
        picture.Fill(40, 80, 120);
        const auto packed = EncodePackedPicture(picture);
        fuzzing::WriteGameArchive(
            dir, ArchiveId::Data,
            {fuzzing::ScriptMember("MAIN",
                                   "*gra Aback 0\n*title fuzz\nA line of text.\\\n:choice\n"
                                   "*select\n{one\n*go choice\n{two\n*call sub\n*go choice\n}\n"),
             fuzzing::ScriptMember("SUB", "Another line.\\\n*ret\n")});
        if (packed) fuzzing::WriteGameArchive(dir, ArchiveId::Gra, {{"ABACK", *packed}});
        engine = std::make_unique<TForm1>(platform, Paths{dir, dir, dir / "settings.ini", {}});
        FormCreate(*engine);
        for (int round = 0; round < 200; ++round) {
            ApplicationIdle(*engine);
            if (round % 2 == 0) Timer1Timer(*engine);
            if (round % 50 == 49) engine->interp.sleepCountdown = 0;
        }
        auto slot = std::make_unique<SlotFile>();
        CaptureSlot(*engine, *slot);
        saved = SerialiseSlotFile(*slot);
    }
};

// The slot file, written plainly: the load path is fuzzed, not the disk.
void WriteSlotFile(const std::filesystem::path& root, ByteSpan bytes) {
    std::error_code ec;
    std::filesystem::create_directories(root / SaveFolder::kSlotFolderName, ec);
    const auto file = root / SaveFolder::kSlotFolderName / SlotFileName(kSlot);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A slot whose script ends the game closes the window: the next input gets a new game.
    static std::unique_ptr<LoadedGame> running;
    if (!running || running->platform.Closed()) {
        running.reset();
        running = std::make_unique<LoadedGame>();
    }
    LoadedGame& game = *running;
    if (size == 0) return 0;
    TForm1& e = *game.engine;
    if ((data[0] & 1) == 0) {
        WriteSlotFile(e.paths.saveDir, ByteSpan(data + 1, size - 1));
    } else {
        if (size < 5) return 0;
        Bytes slot = game.saved;
        size_t at = LoadLe32(data + 1) % slot.size();
        for (size_t i = 5; i < size && at < slot.size(); ++i, ++at) slot[at] = data[i];
        WriteSlotFile(e.paths.saveDir, slot);
    }
    LoadSlot(e, kSlot);
    for (int round = 0; round < 20 && !game.platform.Closed(); ++round) {
        ApplicationIdle(e);
        Timer1Timer(e);
    }
    return 0;
}
