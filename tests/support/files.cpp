/*
 * Puts test files on disk through direct system calls, and changes a file's permissions for the
 * life of an object.
 */
#include "tests/support/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace door_test {

bool WriteNewFile(const std::string& path, std::string_view bytes) {
    ::unlink(path.c_str());
    // O_EXCL makes the open fail if the old name is still there, so the bytes cannot land in an
    // existing file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done. Empty input skips it
    // and leaves an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

void AppendToFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
}

bool MakeFifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

FileMode::FileMode(std::filesystem::path path, std::filesystem::perms mode)
    : path_(std::move(path)) {
    std::error_code error;
    old_ = std::filesystem::status(path_, error).permissions();
    // The change is tried only when the old mode is known; otherwise set_ stays false and the
    // destructor leaves the file alone.
    if (!error) {
        std::filesystem::permissions(path_, mode, error);
        set_ = !error;
    }
}

FileMode::~FileMode() {
    if (set_) {
        std::error_code ignored;
        std::filesystem::permissions(path_, old_, ignored);
    }
}

}  // namespace door_test
