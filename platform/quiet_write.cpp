#include "platform/quiet_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_file.h"

namespace platform {

bool QuietWriteFile(std::string_view name, std::span<const std::uint8_t> bytes) {
    if (name.empty()) {
        return false;
    }
    const std::string path = ResolveDosPath(name);
    FileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.IsOpen()) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Close explicitly: a delayed write error may only show here.
    return ::close(file.Release()) == 0;
}

}  // namespace platform
