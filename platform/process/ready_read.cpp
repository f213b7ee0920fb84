#include "platform/process/ready_read.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform::process {

std::optional<std::size_t> ReadIfReady(int input, std::span<std::uint8_t> buffer) {
    pollfd ready{input, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) {
        return 0;
    }
    if ((ready.revents & POLLIN) == 0) {
        if ((ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return std::nullopt;
        }
        return 0;
    }
    const ssize_t count = ::read(input, buffer.data(), buffer.size());
    if (count > 0) {
        return static_cast<std::size_t>(count);
    }
    // Readable yet nothing read: the other side hung up. A socket or pipe
    // reads 0; a pty whose other side is closed fails with EIO.
    if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        return std::nullopt;
    }
    return 0;
}

}  // namespace platform::process
