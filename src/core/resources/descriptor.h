#pragma once

// A file descriptor closed when it goes out of scope, and a write of a whole buffer through
// one: what the file writers of this folder share.

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "core/common/bytes.h"

namespace tavrin {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failing close can be told.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Writes all of data, resuming after interrupted writes; false on any other failure.
inline bool WriteAll(int fd, ByteSpan data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace tavrin
