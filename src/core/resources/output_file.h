#pragma once

#include <filesystem>
#include <string>

#include "core/common/bytes.h"

namespace tavrin {

// What writing a program's output file to a path does, decided by what is there now.
enum class OutputPlace {
    StandardOutput,  // the name "-", or a link to this program's standard output (/dev/stdout)
    NewFile,         // nothing there, or a regular file: written whole, atomically
    WriteInto,       // a FIFO or a character device (/dev/null, a terminal, a pipe behind
                     // /dev/stdout), reached directly or through a symbolic link: written into,
                     // never replaced
    Refused,         // a folder, a block device, a socket, or a symbolic link to a file or to
                     // nothing: never replaced and never followed to replace a file
};
struct OutputTarget {
    OutputPlace place = OutputPlace::NewFile;
    std::string why;  // Refused: what is there, for the message
};
OutputTarget OutputTargetOf(const std::filesystem::path& path);

// Writes a program's output where OutputTargetOf says; false with the reason in why.
bool WriteOutputFile(const std::filesystem::path& path, ByteSpan data, std::string& why);

}  // namespace tavrin
