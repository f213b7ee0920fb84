#pragma once

// The exclusive lock that serialises updates of one shared file (the wall,
// its text copy): an flock on a lock file beside it (name + ".lck"), never
// replaced, so everyone locks the same inode. The lock is only ever tried,
// never waited for inside the system: whoever waits decides how long and
// what it watches meanwhile (a door, its caller and its signals).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos/dos_file.h"

namespace platform::dos {

// Holds the exclusive lock of one shared file while it lives.
class FileLock {
  public:
    // Tries the lock once, without waiting: nothing when someone else holds
    // it. A lock file that cannot be made ends the program with a run-time
    // error naming shownName (the file as the sysop wrote it; path when
    // empty); one that is there but is no regular file (a directory, a link,
    // a pipe or a device) with run-time error 5 naming the lock file.
    static std::optional<FileLock> TryNow(const std::string& path, std::string_view shownName = {});
    // Waits for the lock, trying again and again: nothing when someone else
    // holds it all of patience (why in reason). A lock file that cannot be
    // made ends the program as TryNow does.
    static std::optional<FileLock> TryFor(const std::string& path,
                                          std::chrono::milliseconds patience, std::string& reason);
    FileLock(FileLock&&) = default;
    FileLock& operator=(FileLock&&) = default;

  private:
    explicit FileLock(FileHandle lock) : lock_(std::move(lock)) {}
    FileHandle lock_;
};

// The name the sysop sees for the lock file of the file shown as shownName.
std::string LockFileName(std::string_view shownName);

}  // namespace platform::dos
