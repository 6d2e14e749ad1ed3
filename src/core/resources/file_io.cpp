#include "core/resources/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>

#include "core/resources/descriptor.h"

namespace tavrin {
namespace fs = std::filesystem;

namespace {

void Tell(ReadError* why, ReadError what) {
    if (why) *why = what;
}

// Opens a regular file for reading and gives its size. A FIFO, a device or a folder in the
// file's place is refused without ever waiting on it (O_NONBLOCK), and the size comes from the
// opened file itself, so a file swapped in between the check and the read is never read.
int OpenRegular(const fs::path& path, uint64_t& size, ReadError* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        Tell(why, errno == ENOENT || errno == ENOTDIR ? ReadError::Missing : ReadError::Failed);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        Tell(why, ReadError::NotAFile);
        ::close(fd);
        return -1;
    }
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

// Reads exactly size bytes at offset; false when the file ends first or a read fails.
bool ReadExactly(int fd, uint64_t offset, uint8_t* out, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<Bytes> ReadOpened(int fd, uint64_t offset, uint64_t size, ReadError* why) {
    if (size > SIZE_MAX) {
        Tell(why, ReadError::TooLarge);
        return std::nullopt;
    }
    // Without the memory for a size the bounds allow, std::bad_alloc goes to the caller, which
    // knows what the file was for and tells the player what is lost.
    Bytes data(static_cast<size_t>(size));
    if (!ReadExactly(fd, offset, data.data(), data.size())) {
        Tell(why, ReadError::Failed);
        return std::nullopt;
    }
    Tell(why, ReadError::None);
    return data;
}

}  // namespace

std::optional<Bytes> ReadWholeFile(const fs::path& path, uint64_t maxBytes, ReadError* why) {
    uint64_t size = 0;
    const int fd = OpenRegular(path, size, why);
    if (fd < 0) return std::nullopt;
    Descriptor file(fd);
    if (size > maxBytes) {
        Tell(why, ReadError::TooLarge);
        return std::nullopt;
    }
    return ReadOpened(fd, 0, size, why);
}

std::optional<Bytes> ReadFileRange(const fs::path& path, uint64_t offset, uint64_t size) {
    uint64_t fileSize = 0;
    const int fd = OpenRegular(path, fileSize, nullptr);
    if (fd < 0) return std::nullopt;
    Descriptor file(fd);
    if (offset > fileSize || size > fileSize - offset) return std::nullopt;
    return ReadOpened(fd, offset, size, nullptr);
}

std::optional<uint64_t> RegularFileSize(const fs::path& path) {
    uint64_t size = 0;
    const int fd = OpenRegular(path, size, nullptr);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return size;
}

namespace {

// The temporary name beside path that this process writes through: "<name>.tmp<pid>". One
// process writes one file at a time, so the process id keeps writers apart, and the name tells
// the start-up clean-up whose file it is.
fs::path TemporaryBeside(const fs::path& path) {
    fs::path temp = path;
    temp += kTemporaryMark + std::to_string(getpid());
    return temp;
}

// Creates temp as a new file of our own: never opens what is already there, and never follows
// a symbolic link, so a link planted at the predictable name cannot send the data elsewhere. A
// name left over (a killed process whose id came back, or a planted link) can only be ours to
// remove: it carries this process's id in the folder we write to. It is removed and the
// creation tried again; what cannot be removed (a folder) makes the write fail.
int CreateTemporary(const fs::path& temp) {
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
        if (::unlink(temp.c_str()) != 0) return -1;
    }
    return -1;
}

// Writes data to a new file at temp and syncs it; removes it again on any failure.
bool WriteSynced(const fs::path& temp, ByteSpan data) {
    Descriptor fd(CreateTemporary(temp));
    if (fd.get() < 0) return false;
    const bool written = WriteAll(fd.get(), data);
    const bool synced = written && ::fsync(fd.get()) == 0;
    const bool closed = fd.Close();
    if (!written || !synced || !closed) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

fs::path FolderOf(const fs::path& path) {
    const fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

void SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool WriteFileAtomic(const fs::path& path, ByteSpan data) {
    const fs::path temp = TemporaryBeside(path);
    if (!WriteSynced(temp, data)) return false;
    // rename replaces the name itself: a symbolic link at path is replaced, never followed.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncDirectory(FolderOf(path));
    return true;
}

bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        SyncDirectory(FolderOf(to));
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link fails when the name exists.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    SyncDirectory(FolderOf(to));
    return true;
}

bool ExchangeFiles(const fs::path& a, const fs::path& b) {
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
        SyncDirectory(FolderOf(a));
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    const fs::path temp = TemporaryBeside(a);
    if (!RenameNoReplace(a, temp)) return false;
    if (::rename(b.c_str(), a.c_str()) != 0) {
        ::rename(temp.c_str(), a.c_str());
        return false;
    }
    if (::rename(temp.c_str(), b.c_str()) != 0) {
        ::rename(a.c_str(), b.c_str());
        ::rename(temp.c_str(), a.c_str());
        return false;
    }
    SyncDirectory(FolderOf(a));
    return true;
}

bool CopyFileNoReplace(const fs::path& from, const fs::path& to, uint64_t maxBytes) {
    const std::optional<Bytes> data = ReadWholeFile(from, maxBytes);
    if (!data) return false;
    const fs::path temp = TemporaryBeside(to);
    if (!WriteSynced(temp, *data)) return false;
    if (!RenameNoReplace(temp, to)) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::optional<int64_t> TemporaryOwner(std::string_view name, std::string_view& base) {
    constexpr size_t kLongestPid = 10;
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    const std::string_view digits = name.substr(mark + std::string_view(kTemporaryMark).size());
    if (digits.empty() || digits.size() > kLongestPid) return std::nullopt;
    int64_t pid = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0 || pid > INT32_MAX) {
        return std::nullopt;
    }
    base = name.substr(0, mark);
    return pid;
}

void RemoveStaleTemporaries(const fs::path& dir,
                            const std::function<bool(std::string_view base)>& ours) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string_view base;
        const std::optional<int64_t> pid = TemporaryOwner(name, base);
        if (!pid || !ours(base)) continue;
        // A process that runs (or that we may not signal) may be writing it now.
        if (*pid == getpid() || ::kill(static_cast<pid_t>(*pid), 0) == 0 || errno == EPERM)
            continue;
        // Our own writes leave plain files; a link in their place goes too (only the link).
        // Anything else at such a name is not ours to remove.
        std::error_code typeError;
        const fs::file_status st = it->symlink_status(typeError);
        if (typeError || !(fs::is_regular_file(st) || fs::is_symlink(st))) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

void RemoveStaleTemporaries(const fs::path& path) {
    const std::string own = path.filename().string();
    RemoveStaleTemporaries(FolderOf(path), [&](std::string_view base) { return base == own; });
}

std::optional<fs::path> FindFileNoCase(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    const fs::path exact = dir / fs::path(std::string(name));
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;
    auto lower = [](std::string_view s) {
        std::string r(s);
        for (char& c : r) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return r;
    };
    const std::string wanted = lower(name);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == wanted) return it->path();
    }
    return std::nullopt;
}

}  // namespace tavrin
