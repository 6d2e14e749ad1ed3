// Archive indexes of both layouts, with the file's real size taken from the input.
#include <cstddef>
#include <cstdint>

#include "core/resources/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tavrin::ByteSpan bytes(data, size);
    for (auto layout : {tavrin::IndexLayout::S, tavrin::IndexLayout::M}) {
        auto index = tavrin::ParseIndex(bytes, layout, size);
        if (!index) continue;
        tavrin::ArchiveSlot slot;
        for (auto& rec : index->records) {
            if (rec.offset > size || rec.size > size - rec.offset) __builtin_trap();
            slot.names.push_back(rec.name);
        }
        if (!slot.names.empty()) tavrin::FindEntry(slot, slot.names.back());
    }
    return 0;
}
