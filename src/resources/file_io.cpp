#include "resources/file_io.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

namespace tavrin {
namespace fs = std::filesystem;

std::optional<Bytes> ReadWholeFile(const fs::path& path) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return ReadFileRange(path, 0, size);
}

std::optional<Bytes> ReadFileRange(const fs::path& path, uint64_t offset, uint64_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) return std::nullopt;
    const auto fileSize = static_cast<uint64_t>(end);
    if (offset > fileSize || size > fileSize - offset) return std::nullopt;
    Bytes data(static_cast<size_t>(size));
    in.seekg(static_cast<std::streamoff>(offset));
    if (size > 0 &&
        !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) {
        return std::nullopt;
    }
    return data;
}

bool WriteFileAtomic(const fs::path& path, ByteSpan data) {
    fs::path temp = path;
    temp += ".tmp" + std::to_string(getpid());
    {
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f) return false;
        const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
        const bool flushed = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
        const bool closed = std::fclose(f) == 0;
        if (!written || !flushed || !closed) {
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::optional<fs::path> FindFileNoCase(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    const fs::path exact = dir / fs::path(std::string(name));
    if (fs::exists(exact, ec)) return exact;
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
