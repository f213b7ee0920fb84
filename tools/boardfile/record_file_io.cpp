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

// Writes all of bytes, going on after short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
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

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error) {
    // O_EXCL with the process id in the name: a stale file of an earlier run
    // is never written through, only skipped.
    std::string temporary;
    platform::FileHandle file;
    for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
        temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        file = platform::FileHandle(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file.IsOpen() && errno != EEXIST) {
            break;
        }
    }
    if (!file.IsOpen()) {
        error = "cannot create a file beside it: " + Reason();
        return false;
    }
    const bool written = WriteAll(file.fd(), bytes) && ::fsync(file.fd()) == 0;
    const std::string writeReason = written ? "" : Reason();
    const bool closed = ::close(file.Release()) == 0;
    if (!written || !closed) {
        error = "cannot write " + temporary + ": " + (written ? Reason() : writeReason);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot put the new file in place: " + Reason();
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace boardfile
