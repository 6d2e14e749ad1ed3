#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tavrin {

bool AcquireSingleInstanceLock() {
    std::string dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        dir = runtime;
    } else {
        dir = "/tmp";
    }
    const std::string file = dir + "/tavrin-engine-" + std::to_string(getuid()) + ".lock";
    // The descriptor stays open until the process ends; the kernel drops the lock then, even
    // after a crash.
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // cannot tell: do not keep the player out
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace tavrin
