#include "tools/boardfile/record_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_file.h"

namespace boardfile {
namespace {

std::string Reason() {
    return std::strerror(errno);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit,
                                         std::string& error) {
    const platform::FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen()) {
        error = Reason();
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
            error = Reason();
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

}  // namespace boardfile
