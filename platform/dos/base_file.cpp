#include "platform/dos/base_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/dos/directory_entries.h"

namespace platform::dos {

namespace {

bool SetLock(int fd, short type, std::uint64_t offset, std::uint64_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

}  // namespace

std::optional<BaseFile> BaseFile::Open(const std::string& path, Access access) {
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (access) {
        case Access::read:
            flags |= O_RDONLY;
            break;
        case Access::readWrite:
            flags |= O_RDWR;
            break;
        case Access::createReadWrite:
            flags |= O_RDWR | O_CREAT;
            break;
    }
    FileHandle file(::open(path.c_str(), flags, 0664));
    if (!file.IsOpen() || !IsRegularFile(file.fd())) {
        return std::nullopt;
    }
    ::fcntl(file.fd(), F_SETFL, ::fcntl(file.fd(), F_GETFL) & ~O_NONBLOCK);
    return BaseFile(std::move(file));
}

std::optional<std::uint64_t> BaseFile::Size() const {
    struct stat status {};
    if (::fstat(file_.fd(), &status) != 0 || status.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

std::size_t BaseFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(file_.fd(), bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool BaseFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(file_.fd(), bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool BaseFile::Sync() {
    return ::fsync(file_.fd()) == 0;
}

bool BaseFile::LockRange(std::uint64_t offset, std::uint64_t length,
                         std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (SetLock(file_.fd(), F_WRLCK, offset, length)) {
            return true;
        }
        if (errno != EACCES && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void BaseFile::UnlockRange(std::uint64_t offset, std::uint64_t length) {
    SetLock(file_.fd(), F_UNLCK, offset, length);
}

bool CreateNewFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    FileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664));
    if (!file.IsOpen()) {
        return false;
    }
    if (!WriteAllBytes(file.fd(), bytes) || ::fsync(file.fd()) != 0) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

std::optional<std::vector<std::string>> DirectoryNames(const std::string& path) {
    DirectoryEntries entries(path);
    if (!entries.IsOpen()) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const std::optional<std::string_view> name = entries.Next()) {
        names.emplace_back(*name);
    }
    return names;
}

}  // namespace platform::dos
