/*
 * Reads files whole or by byte range, and changes files on POSIX so that a failure leaves whole
 * files. Every write goes to a synced "<name>.tmp<pid>" file in the target's folder. That file
 * reaches its final name by rename, by renameat2 with RENAME_NOREPLACE or RENAME_EXCHANGE, or by a
 * hard link where those flags are unsupported, and the folder is then synced. WriteFileAtomic,
 * ExchangeFiles and CopyFileNoReplace share the one temporary name per process from
 * TemporaryBeside. RemoveStaleTemporaries later deletes such names left by processes that no
 * longer run.
 */
#include "resources/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

namespace tavrin {
namespace fs = std::filesystem;

std::optional<Bytes> ReadWholeFile(const fs::path& path) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    // A missing path, or one that is not a regular file, gives nothing here.
    if (ec) return std::nullopt;
    // ReadFileRange measures the size again, so a file that shrank in between is refused rather
    // than read short.
    return ReadFileRange(path, 0, size);
}

std::optional<Bytes> ReadFileRange(const fs::path& path, uint64_t offset, uint64_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) return std::nullopt;
    const auto fileSize = static_cast<uint64_t>(end);
    // The second test is written as a subtraction so that offset plus size cannot overflow. In a
    // 100-byte file, offset 90 with size 20 is refused, and offset 100 with size 0 gives an empty
    // result.
    if (offset > fileSize || size > fileSize - offset) return std::nullopt;
    Bytes data(static_cast<size_t>(size));
    in.seekg(static_cast<std::streamoff>(offset));
    // A zero-byte read is skipped, since the buffer of an empty vector may have no storage.
    if (size > 0 &&
        !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) {
        return std::nullopt;
    }
    return data;
}

namespace {

// The temporary name beside path that this process writes through. One process writes one
// file at a time, so the process id is enough to keep writers apart; a name left over by a
// killed process is simply written over.
fs::path TemporaryBeside(const fs::path& path) {
    fs::path temp = path;
    // Appending with += extends the file name itself: "save.dat" in process 4242 becomes
    // "save.dat.tmp4242".
    temp += ".tmp" + std::to_string(getpid());
    return temp;
}

bool WriteAll(int fd, ByteSpan data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            // A signal before any byte was written is retried. A short write continues from done.
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes data to a new file at temp and syncs it; removes it again on any failure.
bool WriteSynced(const fs::path& temp, ByteSpan data) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, data);
    // Syncing before the rename puts the data on disk before any name points at them. The close
    // result is checked too, since close can report a delayed write error.
    const bool synced = written && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !synced || !closed) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

fs::path FolderOf(const fs::path& path) {
    const fs::path parent = path.parent_path();
    // A bare name such as "save.dat" lies in the current directory.
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

void SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: a folder that cannot be opened or synced is not reported to the caller.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool WriteFileAtomic(const fs::path& path, ByteSpan data) {
    const fs::path temp = TemporaryBeside(path);
    if (!WriteSynced(temp, data)) return false;
    // temp is in the same folder as path, so the rename stays on one file system and replaces the
    // old file in one step.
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
    // EINVAL or ENOSYS mean the flag or the call is unsupported. Any other error, such as EEXIST
    // when to exists, is a real failure.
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
    // The fallback takes three renames: a to temp, b to a, then temp to b. A failing step undoes
    // the earlier ones in reverse order.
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

bool CopyFileNoReplace(const fs::path& from, const fs::path& to) {
    const std::optional<Bytes> data = ReadWholeFile(from);
    if (!data) return false;
    const fs::path temp = TemporaryBeside(to);
    if (!WriteSynced(temp, *data)) return false;
    if (!RenameNoReplace(temp, to)) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void RemoveStaleTemporaries(const fs::path& path) {
    const std::string prefix = TemporaryBeside(path).filename().string();
    // mark is the temporary name without this process's digits, for example "save.dat.tmp".
    const std::string mark = prefix.substr(0, prefix.size() - std::to_string(getpid()).size());
    constexpr size_t kLongestPid = 10;
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only names with one to ten characters after the mark pass, so stoll below cannot
        // overflow.
        if (name.size() <= mark.size() || name.size() > mark.size() + kLongestPid ||
            name.compare(0, mark.size(), mark) != 0)
            continue;
        const std::string digits = name.substr(mark.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long long pid = std::stoll(digits);
        // A process that runs (or that we may not signal) may be writing it now.
        if (pid <= 0 || pid > INT32_MAX || pid == getpid() ||
            ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)
            continue;
        std::error_code removeError;
        // Directories or other entries that happen to match the pattern are left alone.
        if (it->is_regular_file(removeError)) fs::remove(it->path(), removeError);
    }
}

std::optional<fs::path> FindFileNoCase(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    const fs::path exact = dir / fs::path(std::string(name));
    if (fs::exists(exact, ec)) return exact;
    auto lower = [](std::string_view s) {
        std::string r(s);
        for (char& c : r) {
            // Only ASCII letters are folded; every other byte, including the bytes of multi-byte
            // names, must match as it stands.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return r;
    };
    const std::string wanted = lower(name);
    // An unreadable folder ends the scan with nothing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == wanted) return it->path();
    }
    return std::nullopt;
}

}  // namespace tavrin
