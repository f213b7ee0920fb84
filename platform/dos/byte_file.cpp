#include "platform/dos/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace platform::dos {

namespace {

constexpr std::size_t kChunk = 4096;

}  // namespace

std::optional<ByteFileReader> ByteFileReader::Open(std::string_view name, DosError& error) {
    const std::string path = ResolveDosPath(name);
    // O_NONBLOCK: a pipe under the name answers at once instead of hanging the door.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = DosErrorFromErrno(errno);
        return std::nullopt;
    }
    FileHandle file(fd);
    if (!IsRegularFile(fd)) {
        error = DosError::accessDenied;
        return std::nullopt;
    }
    error = DosError::none;
    return ByteFileReader(std::move(file), std::string(name));
}

void ByteFileReader::Fill() {
    std::array<char, kChunk> chunk{};
    const std::size_t n = ReadChunk(file_.fd(), chunk, name_);
    if (n == 0) {
        atEnd_ = true;
        return;
    }
    buffer_.assign(chunk.data(), n);
    position_ = 0;
}

std::optional<std::string> ReadFileUpTo(const std::string& path, std::size_t limit,
                                        std::string& error) {
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen()) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = "it is a directory";
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16384];
    while (bytes.size() < limit) {
        const ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (bytes.size() > limit) {
        bytes.resize(limit);
    }
    return bytes;
}

}  // namespace platform::dos
