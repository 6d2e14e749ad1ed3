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

// Writes a file so that a crash, a kill or a full disk never leaves it half-written: the data go
// to a temporary file in the same folder, which is flushed to the disk and then renamed over the
// old one; the folder is synced so that the rename itself survives a power cut. On failure the
// old file is untouched and the temporary file is removed.
bool WriteFileAtomic(const std::filesystem::path& path, ByteSpan data);

// Renames from to to only when to does not exist: never replaces a file, whatever the timing.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Swaps two existing files' names in one step, so that a crash leaves either both old names or
// both new ones. Where the file system cannot do that, it swaps through a temporary name in the
// same folder and puts things back when a step fails; a file is never lost either way.
bool ExchangeFiles(const std::filesystem::path& a, const std::filesystem::path& b);

// Copies a file to a new name, never over an existing file: the copy is written and synced
// under a temporary name first, so the new name holds the whole copy or nothing.
bool CopyFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes the folder's entries (new names, renames, deletions) durable.
void SyncDirectory(const std::filesystem::path& dir);

// Removes the temporary files WriteFileAtomic left beside path when a process was killed
// between writing and renaming: "<name>.tmp<pid>" files whose process no longer runs.
void RemoveStaleTemporaries(const std::filesystem::path& path);

// The entry of dir whose name equals name without regard to ASCII case; an exact match wins.
// Games copied from Windows media come with their file names in any case.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& dir,
                                                    std::string_view name);

}  // namespace tavrin
