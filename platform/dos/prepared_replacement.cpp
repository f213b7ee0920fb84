#include "platform/dos/prepared_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_file.h"
#include "platform/dos/file_replace.h"

namespace platform::dos {
namespace {

// What a temporary name adds to the path: ".", the process and the attempt
// in hex, "-" and the end.
constexpr std::size_t kTemporaryRoom = 1 + 2 * 2 * sizeof(unsigned long) + 1 + 1;

// Appends value in hex at out, which has room; answers the end.
char* AppendHex(char* out, unsigned long value) {
    char digits[2 * sizeof value];
    std::size_t count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count > 0) {
        *out++ = digits[--count];
    }
    return out;
}

}  // namespace

bool PreparedReplacement::Prepare(std::string_view path) {
    pathLength_ = 0;
    if (path.empty() || path.size() >= kPathCapacity) {
        return false;
    }
    names_ = std::make_unique_for_overwrite<char[]>(path.size() + 1 + path.size() + kTemporaryRoom);
    path.copy(names_.get(), path.size());
    names_[path.size()] = '\0';
    pathLength_ = path.size();
    return true;
}

void PreparedReplacement::NameTemporary(unsigned attempt) {
    const char* path = Path();
    char* out = Temporary();
    for (std::size_t i = 0; i < pathLength_; ++i) {
        *out++ = path[i];
    }
    *out++ = '.';
    out = AppendHex(out, static_cast<unsigned long>(::getpid()));
    *out++ = '-';
    out = AppendHex(out, attempt);
    *out = '\0';
}

void PreparedReplacement::FlushDirectory() {
    const char* path = Path();
    char* directory = Temporary();
    std::size_t slash = pathLength_;
    while (slash > 0 && path[slash - 1] != '/') {
        --slash;
    }
    if (slash == 0) {
        directory[0] = '.';
        directory[1] = '\0';
    } else {
        const std::size_t length = slash == 1 ? 1 : slash - 1;  // "/" stays
        for (std::size_t i = 0; i < length; ++i) {
            directory[i] = path[i];
        }
        directory[length] = '\0';
    }
    const int dir = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

bool PreparedReplacement::Replace(std::span<const std::uint8_t> bytes) {
    if (!Prepared()) {
        return false;
    }
    const int savedErrno = errno;
    struct stat old {};
    const bool oldThere = ::lstat(Path(), &old) == 0;
    if (oldThere && !ReplaceableFileType(old.st_mode)) {
        return false;
    }
    constexpr unsigned kAttempts = 16;
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = -1;
    for (unsigned attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
        NameTemporary(attempt);
        fd = ::open(Temporary(), flags, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        errno = savedErrno;
        return false;
    }
    if (oldThere && S_ISREG(old.st_mode)) {
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    const bool written = WriteAllBytes(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    const bool replaced = written && closed && ::rename(Temporary(), Path()) == 0;
    if (replaced) {
        FlushDirectory();
    } else {
        ::unlink(Temporary());
    }
    errno = savedErrno;
    return replaced;
}

}  // namespace platform::dos
