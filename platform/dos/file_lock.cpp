#include "platform/dos/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/dos/file_replace.h"
#include "platform/dos/run_time_error.h"

namespace platform::dos {
namespace {

constexpr std::string_view kLockSuffix = ".lck";

std::string_view Shown(const std::string& path, std::string_view shownName) {
    return shownName.empty() ? std::string_view(path) : shownName;
}

[[noreturn]] void NoRegularLockFile(const std::string& path, std::string_view shownName) {
    RunTimeError(DosError::accessDenied, LockFileName(Shown(path, shownName)));
}

// The lock file, open; ends the program when it cannot be had.
FileHandle OpenLockFile(const std::string& path, std::string_view shownName) {
    const std::string lockPath = path + std::string(kLockSuffix);
    // O_NONBLOCK: a pipe planted under the lock's name cannot hang the door;
    // O_NOFOLLOW: nor can a link make it lock (or make) some other file.
    const int fd =
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int error = errno;
        struct stat there {};
        if (::lstat(lockPath.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
            NoRegularLockFile(path, shownName);
        }
        RequireDirectoryOf(path, Shown(path, shownName));
        RunTimeError(DosErrorFromErrno(error), Shown(path, shownName));
    }
    FileHandle lock(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        NoRegularLockFile(path, shownName);
    }
    return lock;
}

// Whether the lock is now held; false when another holds it.
bool TryLock(const FileHandle& lock, const std::string& path, std::string_view shownName) {
    while (::flock(lock.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return false;
        }
        if (errno != EINTR) {
            RunTimeError(DosErrorFromErrno(errno), LockFileName(Shown(path, shownName)));
        }
    }
    return true;
}

}  // namespace

std::string LockFileName(std::string_view shownName) {
    return std::string(shownName) + std::string(kLockSuffix);
}

std::optional<FileLock> FileLock::TryNow(const std::string& path, std::string_view shownName) {
    FileHandle lock = OpenLockFile(path, shownName);
    if (!TryLock(lock, path, shownName)) {
        return std::nullopt;
    }
    return FileLock(std::move(lock));
}

std::optional<FileLock> FileLock::TryFor(const std::string& path,
                                         std::chrono::milliseconds patience, std::string& reason) {
    FileHandle lock = OpenLockFile(path, path);
    constexpr std::chrono::milliseconds kPoll{20};
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!TryLock(lock, path, path)) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            const auto seconds = std::chrono::ceil<std::chrono::seconds>(patience).count();
            reason = "locked by another program for longer than " + std::to_string(seconds) +
                     (seconds == 1 ? " second" : " seconds");
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return FileLock(std::move(lock));
}

}  // namespace platform::dos
