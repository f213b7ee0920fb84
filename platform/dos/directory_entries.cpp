#include "platform/dos/directory_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace platform::dos {

DirectoryEntries::DirectoryEntries(const std::string& path)
    : directory_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK)) {}

bool DirectoryEntries::Refill() {
    for (;;) {
        const ssize_t n = ::getdents64(directory_.fd(), buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            filled_ = 0;
            position_ = 0;
            return false;
        }
        filled_ = static_cast<std::size_t>(n);
        position_ = 0;
        return true;
    }
}

std::optional<std::string_view> DirectoryEntries::Next() {
    if (!directory_.IsOpen()) {
        return std::nullopt;
    }
    if (position_ >= filled_ && !Refill()) {
        return std::nullopt;
    }
    // The system's records: a length at d_reclen, the NUL-terminated name at
    // d_name; each record lies whole inside what one read returned.
    constexpr std::size_t kLengthAt = offsetof(struct dirent64, d_reclen);
    constexpr std::size_t kNameAt = offsetof(struct dirent64, d_name);
    const char* record = buffer_.data() + position_;
    unsigned short length = 0;
    std::memcpy(&length, record + kLengthAt, sizeof length);
    if (length <= kNameAt || length > filled_ - position_) {
        directory_ = FileHandle();  // not a record the system writes: stop here
        return std::nullopt;
    }
    position_ += length;
    return std::string_view(record + kNameAt, ::strnlen(record + kNameAt, length - kNameAt));
}

}  // namespace platform::dos
