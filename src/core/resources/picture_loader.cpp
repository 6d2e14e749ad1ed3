#include "core/resources/picture_loader.h"

#include <cstdio>
#include <new>

#include "core/resources/jpeg_io.h"
#include "core/resources/packed_picture.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

void Report(std::string_view name, const std::string& what) {
    std::fprintf(stderr, "tavrin: picture %s: %s\n", Cp932ToUtf8(name).c_str(), what.c_str());
}

bool LoadFound(const Archives& archives, std::string_view name, Surface& target);

constexpr uint64_t kMostJpegEntryBytes = 2 * kMaxPackedImageBytes;

}  // namespace

bool LoadPictureFrom(const Archives& archives, std::string_view name, Surface& target) {
    try {
        return LoadFound(archives, name, target);
    } catch (const std::bad_alloc&) {
        Report(name, "not enough memory to decode it; not shown");
        return false;
    }
}

namespace {

bool LoadFound(const Archives& archives, std::string_view name, Surface& target) {
    const auto ref = FindInOrder(archives, kPictureOrder, name);
    if (!ref) return false;
    const ArchiveSlot& slot = archives[ref->archive];
    if (ref->archive == ArchiveId::Gjp) {
        // No JPEG of a picture the engine can show is larger than twice its decoded pixels; a
        // larger entry is damage and is not read into memory.
        if (slot.sizes[static_cast<size_t>(ref->index)] > kMostJpegEntryBytes) {
            Report(name, "entry in " + slot.fileName + " too large for a picture; not shown");
            return false;
        }
        const auto bytes = ReadEntry(slot, ref->index);
        if (!bytes) {
            Report(name, "cannot read " + slot.fileName);
            return false;
        }
        auto picture = DecodeJpeg(*bytes);
        if (!picture) {
            Report(name, picture.error());
            return false;
        }
        target = std::move(*picture);
        return true;
    }
    // The header says how much to read; the entry's size bounds it, so a damaged length shows
    // at most this entry's own bytes.
    const auto head = ReadEntryHead(slot, ref->index, kPackedHeaderSize);
    const auto header = head ? ParsePackedHeader(*head) : std::nullopt;
    const auto bytes =
        header ? ReadEntryHead(slot, ref->index, kPackedHeaderSize + uint64_t{header->packedLength})
               : std::nullopt;
    if (!bytes) {
        Report(name, "entry cut short in " + slot.fileName);
        return false;
    }
    auto decoded = DecodePackedPicture(*bytes);
    if (!decoded) {
        Report(name, decoded.error());
        return false;
    }
    if (decoded->damaged) Report(name, "damaged entry in " + slot.fileName + ", shown as decoded");
    target = std::move(decoded->picture);
    return true;
}

}  // namespace
}  // namespace tavrin
