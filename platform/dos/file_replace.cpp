#include "platform/dos/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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

}  // namespace

std::string SharedFilePath(std::string_view name) {
    const std::string resolved = ResolveDosPath(name);
    std::error_code error;
    if (std::filesystem::is_symlink(resolved, error)) {
        const std::filesystem::path target = std::filesystem::weakly_canonical(resolved, error);
        if (!error) {
            return target.string();
        }
    }
    return resolved;
}

void RequireDirectoryOf(const std::string& path, std::string_view shownName) {
    struct stat info {};
    if (::stat(DirectoryOf(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        RunTimeError(DosError::pathNotFound, shownName);
    }
}

void RefuseWriteProtected(const std::string& path, std::string_view shownName) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return;
    }
    if ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
        RunTimeError(DosError::accessDenied, shownName);
    }
}

void MakeEmptyFileIfMissing(const std::string& path, std::string_view shownName) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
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
    std::vector<std::uint8_t> bytes;
    char chunk[4096];
    for (;;) {
        const std::size_t n = ReadChunk(fd, chunk, path);
        if (n == 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

std::optional<ReplaceFailure> TryReplaceFile(const std::string& path,
                                             std::span<const std::uint8_t> bytes) {
    const std::string temporary = path + ".new";
    auto failed = [&](DosError error, std::string_view what, int systemError) {
        return ReplaceFailure{error, std::string(what) + ": " + std::strerror(systemError)};
    };
    // O_EXCL: nothing found under the temporary name is written through; it
    // was left by a crash or planted, and goes.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(temporary.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0) {
        fd = ::open(temporary.c_str(), flags, 0666);
    }
    if (fd < 0) {
        // Creating, ENOENT can only mean a directory on the way is missing.
        const int error = errno;
        const DosError dosError =
            error == ENOENT ? DosError::pathNotFound : DosErrorFromErrno(error);
        return failed(dosError, "cannot create " + temporary, error);
    }
    FileHandle file(fd);
    auto give_up = [&](DosError error, std::string_view what, int systemError) {
        file = FileHandle();
        ::unlink(temporary.c_str());
        return failed(error, what, systemError);
    };

    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        // Keep the sysop's permissions; a failure here only leaves the default mode.
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    if (!WriteAllBytes(fd, bytes) || ::fsync(fd) != 0) {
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
