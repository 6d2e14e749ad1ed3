/*
 * Decides from what a path names now how program output reaches it, then writes it that way.
 * OutputTargetOf judges the path with lstat first, so a symbolic link is classified before it is
 * followed; absent names and regular files are replaced whole by WriteFileAtomic, FIFOs and
 * character devices are opened and written into, and "-" or a link resolving to this process's
 * standard output goes to descriptor 1. WriteOutputFile acts on that decision and looks again at
 * the opened descriptor, because what the path names can change between the look and the open.
 */
#include "core/resources/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/resources/descriptor.h"
#include "core/resources/file_io.h"

namespace tavrin {
namespace fs = std::filesystem;

OutputTarget OutputTargetOf(const fs::path& path) {
    if (path == "-") return {OutputPlace::StandardOutput, {}};
    struct stat own {};
    // lstat does not follow a final symbolic link, so the link itself is seen here.
    if (::lstat(path.c_str(), &own) != 0) {
        // Only a missing name means a new file; any other failure is refused with the system's
        // reason.
        if (errno == ENOENT) return {OutputPlace::NewFile, {}};
        return {OutputPlace::Refused, std::strerror(errno)};
    }
    if (S_ISREG(own.st_mode)) return {OutputPlace::NewFile, {}};
    if (S_ISDIR(own.st_mode)) return {OutputPlace::Refused, "it is a folder"};
    const bool link = S_ISLNK(own.st_mode);
    struct stat target = own;
    // stat follows the link; failing here means it points at nothing.
    if (link && ::stat(path.c_str(), &target) != 0) {
        return {OutputPlace::Refused, "it is a symbolic link to nothing; it is not followed"};
    }
    if (S_ISFIFO(target.st_mode) || S_ISCHR(target.st_mode)) return {OutputPlace::WriteInto, {}};
    // /dev/stdout, /dev/fd/1 and the like name this program's standard output, also when the
    // shell sent it to a file.
    struct stat out {};
    // Same device and inode as descriptor 1 means the link leads to where this program's output
    // already goes. Example: run with "> out.txt" and given /dev/stdout, the link resolves to
    // out.txt, which fstat of descriptor 1 also reports, so output is written to descriptor 1
    // instead of replacing out.txt.
    if (link && S_ISREG(target.st_mode) && ::fstat(STDOUT_FILENO, &out) == 0 &&
        out.st_dev == target.st_dev && out.st_ino == target.st_ino) {
        return {OutputPlace::StandardOutput, {}};
    }
    if (link && S_ISREG(target.st_mode)) {
        return {OutputPlace::Refused,
                "it is a symbolic link to a file; name the file itself to replace it"};
    }
    // Links left here lead to a folder, a block device, a socket or similar.
    if (link) return {OutputPlace::Refused, "it is a symbolic link to something not written"};
    if (S_ISBLK(target.st_mode)) return {OutputPlace::Refused, "it is a block device"};
    return {OutputPlace::Refused, "it is not a file"};
}

// why is set only when false is returned, from errno right after the failed call or from the
// refusal text.
bool WriteOutputFile(const fs::path& path, ByteSpan data, std::string& why) {
    const OutputTarget target = OutputTargetOf(path);
    switch (target.place) {
        case OutputPlace::StandardOutput:
            if (WriteAll(STDOUT_FILENO, data)) return true;
            why = std::strerror(errno);
            return false;
        case OutputPlace::NewFile:
            if (WriteFileAtomic(path, data)) return true;
            why = std::strerror(errno);
            return false;
        case OutputPlace::Refused:
            why = target.why;
            return false;
        case OutputPlace::WriteInto:
            break;
    }
    // Opened without creating or truncating anything, and looked at again once open: what the
    // path names now must still be a FIFO or a character device.
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0) {
        why = std::strerror(errno);
        return false;
    }
    // The path may have been swapped between OutputTargetOf and open; a regular file now is
    // refused rather than written into.
    if (!S_ISFIFO(opened.st_mode) && !S_ISCHR(opened.st_mode)) {
        why = "it changed into something else while it was opened";
        return false;
    }
    // Close is checked as well, so an error it reports still counts as a failed write.
    if (!WriteAll(fd.get(), data) || !fd.Close()) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace tavrin
