// Slot files, save0.dat and kaiso.dat of any bytes and any size: read, applied to the variables,
// merged and written back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/saves/save_format.h"

namespace {

// The first byte chooses how the rest is read: as it is, or fitted to the slot file's size so
// that the block readers see the fuzzer's bytes rather than a size check alone.
tavrin::Bytes Fitted(tavrin::ByteSpan data, size_t size) {
    tavrin::Bytes out(size, 0);
    for (size_t i = 0; i < size && !data.empty(); ++i) out[i] = data[i % data.size()];
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool fit = (data[0] & 1) != 0;
    const tavrin::ByteSpan rest(data + 1, size - 1);

    const tavrin::Bytes slotBytes =
        fit ? Fitted(rest, tavrin::kSlotFileSize) : tavrin::Bytes(rest.begin(), rest.end());
    (void)tavrin::SlotHeaderText(slotBytes);
    if (std::optional<tavrin::SlotFile> slot = tavrin::ParseSlotFile(slotBytes)) {
        auto vars = std::make_unique<tavrin::Variables>();
        tavrin::RestoreVariables(*slot, *vars);
        // What is read and written back reads the same again.
        const std::optional<tavrin::SlotFile> again =
            tavrin::ParseSlotFile(tavrin::SerialiseSlotFile(*slot));
        if (!again || !(*again == *slot)) std::abort();
    }

    tavrin::SystemData system = tavrin::ParseSystemData(rest);
    auto vars = std::make_unique<tavrin::Variables>();
    tavrin::SystemData merged = tavrin::SystemDataOf(*vars);
    tavrin::MergeSystemData(merged, system);
    tavrin::ApplySystemData(merged, *vars);
    if (!(tavrin::ParseSystemData(tavrin::SerialiseSystemData(merged)) == merged)) std::abort();

    const tavrin::Bytes listBytes =
        fit ? Fitted(rest, tavrin::kRecollectionFileSize) : tavrin::Bytes(rest.begin(), rest.end());
    if (auto lists = tavrin::ParseRecollectionSlots(listBytes)) {
        (void)tavrin::SerialiseRecollectionSlots(*lists);
    }
    return 0;
}
