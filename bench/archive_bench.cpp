/*
 * Times two archive index operations: a name lookup in a slot of 100 or 5000 entries, and parsing
 * the index of a built archive of 5000 two-byte members.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/resources/archive.h"

namespace tavrin {
namespace {

// Lookups are linear searches of the name list; a large effect archive holds a few thousand.
void BM_FindEntry(benchmark::State& state) {
    ArchiveSlot slot;
    for (int i = 0; i < state.range(0); ++i) {
        slot.names.push_back("SE" + std::to_string(i));
        slot.offsets.push_back(0);
        slot.sizes.push_back(0);
    }
    // The key names the last entry added, written in lower case while the stored names are upper
    // case.
    const std::string last = "se" + std::to_string(state.range(0) - 1);
    for (auto _ : state) benchmark::DoNotOptimize(FindEntry(slot, last));
}
BENCHMARK(BM_FindEntry)->Arg(100)->Arg(5000);

void BM_ParseIndex(benchmark::State& state) {
    std::vector<ArchiveMember> members;
    for (int i = 0; i < state.range(0); ++i) members.push_back({"V" + std::to_string(i), {1, 2}});
    // The archive is built once, outside the timing, and the result is dereferenced without a
    // check, so the build must succeed.
    const Bytes file = *BuildArchive(IndexLayout::M, members, 16);
    for (auto _ : state) benchmark::DoNotOptimize(ParseIndex(file, IndexLayout::M, file.size()));
}
BENCHMARK(BM_ParseIndex)->Arg(5000);

}  // namespace
}  // namespace tavrin
