// Sound as the engine plays it: an entry decoded onto a channel of the headless device and mixed,
// and the same bytes streamed as music from an archive file with its looping buffer refilled.
// The first byte picks the channel and how long the sound plays.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "shell/engine.h"
#include "sound/channels.h"

namespace {

using namespace tavrin;

const std::filesystem::path& Dir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("tavrin-fuzz-sound-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int channel = data[0] % kChannelCount;
    const uint32_t playMs = 100u + (data[0] >> 3) * 250u;
    const ByteSpan entry(data + 1, size - 1);

    HeadlessPlatform platform;
    const Paths paths{Dir(), Dir(), Dir() / "settings.ini", {}};
    TForm1 e(platform, paths);
    platform.Audio().StartRecording();
    SoundStart(e);
    PlaySoundEntry(e, entry, channel);
    platform.Sleep(playMs);

    // The entry as the only track of a music archive, behind a few bytes of another entry.
    const std::vector<ArchiveMember> members = {{"M00", Bytes(3, 0)},
                                                {"M01", Bytes(entry.begin(), entry.end())}};
    const auto archive = BuildArchive(IndexLayout::M, members);
    const auto file = Dir() / "qz_bgm.tvn";
    if (!archive || !WriteFileAtomic(file, *archive)) return 0;
    const uint64_t offset = archive->size() - entry.size();
    if (StartMusic(e, file, offset) == 0) {
        for (int tick = 0; tick < 24; ++tick) {
            platform.Sleep(55 * (1 + data[0] % 8));
            RefillMusic(e);
        }
    }
    SoundShutdown(e);
    return 0;
}
