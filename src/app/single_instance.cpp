#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavrin {
namespace fs = std::filesystem;
namespace {

// FNV-1a: the name must come out the same in every build and every process.
uint64_t PathHash(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The folder's own name, kept to letters, digits, '-' and '_', so people can tell the files
// apart.
std::string ReadableName(const fs::path& dir) {
    constexpr size_t kLongest = 32;
    std::string out;
    for (unsigned char c : dir.filename().string()) {
        if (out.size() == kLongest) break;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += plain ? static_cast<char>(c) : '_';
    }
    return out;
}

}  // namespace

fs::path SingleInstanceLockFile(const fs::path& gameDir) {
    fs::path dir = "/tmp";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) dir = runtime;
    std::error_code ec;
    fs::path game = fs::weakly_canonical(fs::absolute(gameDir, ec), ec);
    if (ec) game = gameDir;
    game = game.lexically_normal();
    if (game.has_parent_path() && game.filename().empty()) game = game.parent_path();
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(PathHash(game.string())));
    return dir /
           ("tavrin-" + std::to_string(getuid()) + "-" + ReadableName(game) + "-" + hash + ".lock");
}

bool AcquireSingleInstanceLock(const fs::path& gameDir) {
    const fs::path file = SingleInstanceLockFile(gameDir);
    // The lock file stays between runs. In a shared /tmp its name is known to everyone, so it is
    // opened only as a plain file of our own: never through a symbolic link, and created new
    // (O_EXCL) when missing. The descriptor stays open until the process ends; the kernel drops
    // the lock then, even after a crash.
    int fd = open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // cannot tell: do not keep the player out
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        // Someone else's file holds the name: their lock says nothing about this user's game.
        close(fd);
        return true;
    }
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace tavrin
