// A picture entry found through the picture archives, as LoadPicture reads it: a packed entry's
// header decides how much is read, bounded by the entry; a JPEG entry is read whole. Another
// entry follows ours in the archive. The first byte picks the archive.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "core/resources/picture_loader.h"

namespace {

using namespace tavrin;

const std::filesystem::path& Dir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("tavrin-fuzz-picture-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const ArchiveId id = data[0] & 1 ? ArchiveId::Gjp : ArchiveId::Gra;
    const std::vector<ArchiveMember> members = {{"PIC", Bytes(data + 1, data + size)},
                                                {"NEXT", Bytes(64, 0xAB)}};
    const auto archive = BuildArchive(IndexLayout::M, members);
    if (!archive) return 0;
    std::filesystem::remove(Dir() / std::string(ArchiveFileName(ArchiveId::Gjp)));
    std::filesystem::remove(Dir() / std::string(ArchiveFileName(ArchiveId::Gra)));
    if (!WriteFileAtomic(Dir() / std::string(ArchiveFileName(id)), *archive)) return 0;

    Archives archives;
    for (int i = 0; i < kArchiveCount; ++i) {
        const auto slot = static_cast<ArchiveId>(i);
        archives[slot].fileName = std::string(ArchiveFileName(slot));
        archives[slot].layout = ArchiveLayout(slot);
    }
    LoadArchiveIndex(archives[id], Dir());
    Surface target(2, 2);
    LoadPictureFrom(archives, "pic", target);
    return 0;
}
