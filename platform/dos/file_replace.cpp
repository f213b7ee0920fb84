#include "platform/dos/file_replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::dos {
namespace {

[[noreturn]] void FailWith(int error, const std::string& path) {
    RunTimeError(DosErrorFromErrno(error), path);
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Six characters for a temporary name, from the system's randomness (or,
// should it have none to give, the clock and a count).
std::string TemporarySuffix() {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> count{0};
    std::array<std::uint8_t, 6> random{};
    if (::getrandom(random.data(), random.size(), GRND_NONBLOCK) !=
        static_cast<ssize_t>(random.size())) {
        constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15U;
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        std::uint64_t mixed = static_cast<std::uint64_t>(ticks) ^ (count.fetch_add(1) * kSpread) ^
                              static_cast<std::uint32_t>(::getpid());
        for (std::uint8_t& byte : random) {
            byte = static_cast<std::uint8_t>(mixed);
            mixed >>= 8;
        }
    }
    std::string suffix;
    for (const std::uint8_t byte : random) {
        suffix += kAlphabet[byte % kAlphabet.size()];
    }
    return suffix;
}

// A file made new under path + "." + a suffix no file in the directory has:
// O_EXCL and O_NOFOLLOW, so nothing that stands there already (a leftover, a
// planted link or pipe) is ever opened. Not open, errno set, when none can be
// made; temporary holds the last name tried.
FileHandle CreateTemporaryBeside(const std::string& path, std::string& temporary) {
    constexpr int kAttempts = 64;
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = path + "." + TemporarySuffix();
        const int fd = ::open(temporary.c_str(), flags, 0666);
        if (fd >= 0) {
            return FileHandle(fd);
        }
        if (errno != EEXIST) {
            return FileHandle();
        }
    }
    errno = EEXIST;
    return FileHandle();
}

// The absolute path with every link followed; nothing when some part is missing.
std::optional<std::string> RealPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (!real) {
        return std::nullopt;
    }
    return std::string(real.get());
}

}  // namespace

std::string SharedFilePath(std::string_view name) {
    const std::string resolved = ResolveDosPath(name);
    struct stat info {};
    if (::lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return resolved;
    }
    if (std::optional<std::string> target = RealPath(resolved)) {
        return *target;
    }
    // A link to nothing (yet) is replaced itself, in its directory's real place.
    const std::size_t slash = resolved.find_last_of('/');
    const std::string leaf = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    if (const std::optional<std::string> directory = RealPath(DirectoryOf(resolved))) {
        return (*directory == "/" ? "" : *directory) + "/" + leaf;
    }
    return resolved;
}

void RequireDirectoryOf(const std::string& path, std::string_view shownName) {
    struct stat info {};
    if (::stat(DirectoryOf(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        RunTimeError(DosError::pathNotFound, shownName);
    }
}

bool WriteProtected(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    return (info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

void RefuseWriteProtected(const std::string& path, std::string_view shownName) {
    if (WriteProtected(path)) {
        RunTimeError(DosError::accessDenied, shownName);
    }
}

bool ReplaceableFileType(unsigned mode) {
    return S_ISREG(mode) || S_ISLNK(mode);
}

void MakeEmptyFileIfMissing(const std::string& path, std::string_view shownName) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno == EEXIST) {
        return;
    }
    const int error = errno;
    RequireDirectoryOf(path, shownName);
    FailWith(error, std::string(shownName));
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
    // O_NONBLOCK: a pipe or device under the name answers at once instead of hanging the door.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
        return std::nullopt;
    }
    if (fd < 0) {
        FailWith(errno, path);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        RunTimeError(DosError::accessDenied, path);  // a directory is no file to DOS
    }
    const FileHandle file(fd);
    // Read straight into the vector, sized as the file says and one byte
    // more to see its end; it grows only for a file that grew meanwhile.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            bytes.resize(2 * bytes.size());
        }
        const std::span<char> room(reinterpret_cast<char*>(bytes.data()) + have,
                                   bytes.size() - have);
        const std::size_t n = ReadChunk(fd, room, path);
        if (n == 0) {
            bytes.resize(have);
            return bytes;
        }
        have += n;
    }
}

std::optional<ReplaceFailure> TryReplaceFile(const std::string& path,
                                             std::span<const std::uint8_t> bytes) {
    auto failed = [](DosError error, std::string_view what, int systemError) {
        return ReplaceFailure{error, std::string(what) + ": " + std::strerror(systemError)};
    };
    struct stat old {};
    const bool oldThere = ::lstat(path.c_str(), &old) == 0;
    if (oldThere && !ReplaceableFileType(old.st_mode)) {
        return ReplaceFailure{DosError::accessDenied, "not a regular file"};
    }
    std::string temporary;
    FileHandle file = CreateTemporaryBeside(path, temporary);
    if (!file.IsOpen()) {
        // Creating, ENOENT can only mean a directory on the way is missing.
        const int error = errno;
        const DosError dosError =
            error == ENOENT ? DosError::pathNotFound : DosErrorFromErrno(error);
        return failed(dosError, "cannot create " + temporary, error);
    }
    auto give_up = [&](DosError error, std::string_view what, int systemError) {
        file = FileHandle();
        ::unlink(temporary.c_str());
        return failed(error, what, systemError);
    };

    if (oldThere && S_ISREG(old.st_mode)) {
        // Keep the sysop's permissions; a failure here only leaves the default mode.
        (void)::fchmod(file.fd(), old.st_mode & 07777);
    }
    if (!WriteAllBytes(file.fd(), bytes) || ::fsync(file.fd()) != 0) {
        return give_up(DosError::diskWriteError, "cannot write " + temporary, errno);
    }
    if (::close(file.Release()) != 0) {
        return give_up(DosError::diskWriteError, "cannot write " + temporary, errno);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        return give_up(DosErrorFromErrno(error), "cannot put the new file in place", error);
    }
    // The rename itself reaches the disk with the directory.
    const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (const std::optional<ReplaceFailure> failure = TryReplaceFile(path, bytes)) {
        RunTimeError(failure->error, path);
    }
}

}  // namespace platform::dos
