#include "platform/dos/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Each chunk is read straight into the buffer: a chunk on the stack would
// cost its pages below whatever shows the file, for the rest of the run.
void ByteFileReader::Fill() {
    buffer_.resize(kChunk);
    const std::size_t n = ReadChunk(file_.fd(), buffer_, name_);
    buffer_.resize(n);
    position_ = 0;
    atEnd_ = n == 0;
}

std::optional<std::string> ReadFileUpTo(const std::string& path, std::size_t limit,
                                        std::string& error) {
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen()) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    const bool stated = ::fstat(file.fd(), &info) == 0;
    if (stated && S_ISDIR(info.st_mode)) {
        error = "it is a directory";
        return std::nullopt;
    }
    // Read straight into the string, sized as the file says (and one more
    // byte, to see its end in the same read); what is not a plain file
    // grows it as it comes.
    const std::size_t expected = stated && S_ISREG(info.st_mode) && info.st_size > 0
                                     ? static_cast<std::size_t>(info.st_size)
                                     : kChunk;
    std::string bytes(std::min(expected, limit) + 1, '\0');
    std::size_t have = 0;
    while (have < limit) {
        if (have == bytes.size()) {
            bytes.resize(std::min(limit, 2 * bytes.size()));
        }
        const ssize_t got = ::read(file.fd(), bytes.data() + have, bytes.size() - have);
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
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(std::min(have, limit));
    return bytes;
}

}  // namespace platform::dos
