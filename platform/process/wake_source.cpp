#include "platform/process/wake_source.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform::process {

bool WakeSignal::Open() {
    if (descriptor_ < 0) {
        descriptor_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    return descriptor_ >= 0;
}

void WakeSignal::Close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

// Async-signal-safe: one write, errno kept for the code the handler interrupted.
void WakeSignal::Raise() const {
    if (descriptor_ >= 0) {
        const int savedErrno = errno;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t put = ::write(descriptor_, &one, sizeof one);
        errno = savedErrno;
    }
}

void WakeSignal::Take() const {
    if (descriptor_ >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(descriptor_, &count, sizeof count);
    }
}

}  // namespace platform::process
