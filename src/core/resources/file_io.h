#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "core/common/bytes.h"

namespace tavrin {

// Why a read gave nothing.
enum class ReadError {
    None,
    Missing,   // no such file
    NotAFile,  // a folder, a FIFO, a device in its place
    TooLarge,  // larger than the reader allows
    Failed,    // cannot be opened or read
};

// What a whole-file read allows when its reader names no bound of its own: far more than any
// text or picture a person writes, far less than memory.
inline constexpr uint64_t kWholeFileLimit = uint64_t{64} << 20;

// Whole-file read of a regular file of at most maxBytes; nothing (and why) otherwise. Every
// reader passes the most its format can hold, so that no file, however large or sparse, makes
// it ask for more memory than that. FIFOs and devices are refused without waiting on them.
std::optional<Bytes> ReadWholeFile(const std::filesystem::path& path,
                                   uint64_t maxBytes = kWholeFileLimit, ReadError* why = nullptr);

// Reads size bytes at offset, checked against the file's real size at the moment of reading.
std::optional<Bytes> ReadFileRange(const std::filesystem::path& path, uint64_t offset,
                                   uint64_t size);

// The size of a regular file; nothing for a missing file or one of another kind.
std::optional<uint64_t> RegularFileSize(const std::filesystem::path& path);

// Temporary files are named "<name>.tmp<pid>" beside the file they replace.
inline constexpr char kTemporaryMark[] = ".tmp";

// Writes a file so that a crash, a kill or a full disk never leaves it half-written: the data go
// to a temporary file in the same folder, which is flushed to the disk and then renamed over the
// old one; the folder is synced so that the rename itself survives a power cut. The temporary is
// created new (O_EXCL) and never through a symbolic link, so nothing planted at its name can
// redirect the data. On failure the old file is untouched and the temporary file is removed.
bool WriteFileAtomic(const std::filesystem::path& path, ByteSpan data);

// Renames from to to only when to does not exist: never replaces a file, whatever the timing.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Swaps two existing files' names in one step, so that a crash leaves either both old names or
// both new ones. Where the file system cannot do that, it swaps through a temporary name in the
// same folder and puts things back when a step fails; a file is never lost either way.
bool ExchangeFiles(const std::filesystem::path& a, const std::filesystem::path& b);

// Copies a regular file of at most maxBytes to a new name, never over an existing file: the
// copy is written and synced under a temporary name first, so the new name holds the whole copy
// or nothing.
bool CopyFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                       uint64_t maxBytes);

// Makes the folder's entries (new names, renames, deletions) durable.
void SyncDirectory(const std::filesystem::path& dir);

// The process that wrote a temporary file's name ("<base>.tmp<pid>") and the base; nothing for
// other names.
std::optional<int64_t> TemporaryOwner(std::string_view name, std::string_view& base);

// Removes the temporary files that writes left in dir when their process was killed between
// writing and renaming: "<base>.tmp<pid>" files whose base ours accepts and whose process no
// longer runs. Anything else is left alone.
void RemoveStaleTemporaries(const std::filesystem::path& dir,
                            const std::function<bool(std::string_view base)>& ours);
// The same for the temporaries of the one file path.
void RemoveStaleTemporaries(const std::filesystem::path& path);

// The entry of dir whose name equals name without regard to ASCII case; an exact match wins.
// Games copied from Windows media come with their file names in any case.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& dir,
                                                    std::string_view name);

}  // namespace tavrin
