#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "common/bytes.h"

namespace tavrin {

// Whole-file read; nothing when the file cannot be opened or read.
std::optional<Bytes> ReadWholeFile(const std::filesystem::path& path);

// Reads size bytes at offset, checked against the file's real size at the moment of reading.
std::optional<Bytes> ReadFileRange(const std::filesystem::path& path, uint64_t offset,
                                   uint64_t size);

// Writes a file so that a crash never leaves it half-written: the data go to a temporary file
// in the same folder, which is then renamed over the old one.
bool WriteFileAtomic(const std::filesystem::path& path, ByteSpan data);

// The entry of dir whose name equals name without regard to ASCII case; an exact match wins.
// Games copied from Windows media come with their file names in any case.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& dir,
                                                    std::string_view name);

}  // namespace tavrin
