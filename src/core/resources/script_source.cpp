#include "core/resources/script_source.h"

#include "core/resources/file_io.h"
#include "core/resources/script_codec.h"

namespace tavrin {

bool PlainScriptName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
    }
    return true;
}

Result<Bytes> ReadScriptSource(const std::filesystem::path& folder, std::string_view utf8Name,
                               size_t maxBytes) {
    const std::string name(utf8Name);
    // The name may come from a slot file: only a plain name of the folder is looked up, never a
    // path that leads out of it.
    if (!PlainScriptName(name))
        return Error{"the script name " + name + " is not a plain file name"};
    const auto file = FindFileNoCase(folder, name + ".txt");
    // A source encodes to at most maxBytes; its UTF-8 text takes up to 3 bytes for each 2 of
    // Shift-JIS, and a few spare bytes of line ends.
    const auto bytes = file ? ReadWholeFile(*file, 4 * uint64_t{maxBytes}) : std::nullopt;
    if (!bytes) return Error{"no source " + name + ".txt in " + folder.string()};
    auto encoded = EncodeScriptSource(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!encoded) return Error{name + ".txt: " + encoded.error()};
    if (encoded->size() > maxBytes) return Error{name + ".txt: too large"};
    return encoded;
}

}  // namespace tavrin
