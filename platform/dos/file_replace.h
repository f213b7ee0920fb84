#pragma once

// Crash-safe, serialised updates of shared files: the wall and its text copy,
// which several nodes' doors and the wall tool update at once, and the
// board's records the board tool writes. An update that others may race
// takes an exclusive lock on a lock file beside the file (name + ".lck",
// never replaced, so everyone locks the same inode); every update writes the
// whole new file to a temporary file of its own beside it (name + "." and six
// characters no other file has), flushes it to the disk and renames it over
// the old one. A crash or a full disk leaves the old file whole; readers
// always see one complete version.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/file_lock.h"
#include "platform/dos/run_time_error.h"

namespace platform::dos {

// The Linux path the DOS-style name stands for, following a symbolic link so
// that a replacement lands where the link points.
std::string SharedFilePath(std::string_view name);

// The file's bytes; nothing when there is no such file. A file that is there
// but cannot be read (no permission, a directory) ends the program with the
// run-time error rather than being taken for a missing one and replaced.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path);

// Ends the program with run-time error 3 naming shownName when the directory
// that is to hold path is not there.
void RequireDirectoryOf(const std::string& path, std::string_view shownName);

// Whether path is a file that may not be written: one without write
// permission for this user or with no write permission at all (which holds
// for every user, as a DOS read-only file does). A missing file may be made.
[[nodiscard]] bool WriteProtected(const std::string& path);

// Ends the program with run-time error 5 naming shownName when path is WriteProtected.
void RefuseWriteProtected(const std::string& path, std::string_view shownName);

// Whether a file of this type (st_mode) may be replaced: a regular file, or a
// link, which goes and leaves its target as it was. A pipe, a device or a
// directory is no file to replace.
[[nodiscard]] bool ReplaceableFileType(unsigned mode);

// Makes an empty file under path unless one is there already; no lock is
// needed, since a file another node makes at the same moment is kept.
void MakeEmptyFileIfMissing(const std::string& path, std::string_view shownName);

// Why a replacement did not happen: the run-time error it stands for and,
// for people, what failed and the system's reason.
struct ReplaceFailure {
    DosError error = DosError::none;
    std::string reason;
};

// Makes the file hold exactly bytes: through a temporary file made new for
// this replacement (never one that was there: nothing is written through a
// planted file or link), flushed and renamed over it, the directory flushed
// after, keeping the old file's permissions. A link at path is replaced
// itself, its target left alone; a pipe, device or directory at path is
// refused (access denied). Replacements that overlap each put one whole
// version in place, the last rename winning; a caller that reads, changes and
// writes serialises them (FileLock). On any failure the temporary file is
// gone, the old file is as it was and the failure is returned.
std::optional<ReplaceFailure> TryReplaceFile(const std::string& path,
                                             std::span<const std::uint8_t> bytes);

// TryReplaceFile, a failure ending the program with its run-time error (101
// for a write that does not go through).
void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace platform::dos
