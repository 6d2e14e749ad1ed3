// The glossary ("tips") and speaker-list side scripts as a game ships them, and what the typing
// asks of them: entries by number, description pieces, hidden speakers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extras/glossary.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScriptBytes script(data, size);
    Glossary g;
    ParseGlossary(g, script);
    g.SpeakerTagList = ParseSpeakerTags(script);
    for (int n : {-1, 0, 1, 7, 999, 1000}) {
        if (const GlossaryEntry* entry = GlossaryEntryFor(g, n))
            DescriptionPieces(entry->description);
    }
    const std::string_view speaker(reinterpret_cast<const char*>(data), size < 16 ? size : 16);
    IsHiddenSpeaker(g, 1, speaker);
    return 0;
}
