#include "platform/process/wake_source.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform::process {

bool WakeSignal::Open() {
    if (!open_) {
        const int descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (descriptor < 0) {
            return false;
        }
        descriptor_ = descriptor;
        open_ = true;
    }
    return true;
}

void WakeSignal::Close() {
    if (open_) {
        open_ = false;
        ::close(descriptor_);
        descriptor_ = 0;
    }
}

// Async-signal-safe: one write, errno kept for the code the handler interrupted.
void WakeSignal::Raise() const {
    if (open_) {
        const int savedErrno = errno;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t put = ::write(descriptor_, &one, sizeof one);
        errno = savedErrno;
    }
}

void WakeSignal::Take() const {
    if (open_) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(descriptor_, &count, sizeof count);
    }
}

}  // namespace platform::process
