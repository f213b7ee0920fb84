#pragma once

// Serialised, crash-safe updates of the wall's shared files. Several nodes
// run the door on one wall file and one text copy at once: each update takes
// an exclusive lock on a lock file beside the file (name + ".lck", never
// replaced, so every node locks the same inode), writes the whole new file to
// a temporary file beside it (name + ".new"), flushes it to the disk and
// renames it over the old one. A crash or a full disk leaves the old file
// whole; readers always see one complete version.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"

namespace wall_files {

// The Linux path the DOS-style name stands for, following a symbolic link so
// that a replacement lands where the link points.
std::string SharedFilePath(std::string_view name);

// Holds the exclusive lock of one shared file while it lives.
class FileLock {
  public:
    // Blocks until the lock is held; a lock file that cannot be made or
    // locked ends the program with a run-time error naming shownName (the
    // file as the sysop wrote it; path when empty).
    explicit FileLock(const std::string& path, std::string_view shownName = {});
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    platform::FileHandle lock_;
};

// The file's bytes; nothing when there is no such file. A file that is there
// but cannot be read (no permission, a directory) ends the program with the
// run-time error rather than being taken for a missing one and replaced.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path);

// Ends the program with run-time error 3 naming shownName when the directory
// that is to hold path is not there.
void RequireDirectoryOf(const std::string& path, std::string_view shownName);

// Ends the program with run-time error 5 naming shownName when path is a file
// that may not be written: one without write permission for this user or with
// no write permission at all (which holds for every user, as a DOS read-only
// file does). A missing file may be made.
void RefuseWriteProtected(const std::string& path, std::string_view shownName);

// Makes an empty file under path unless one is there already; no lock is
// needed, since a file another node makes at the same moment is kept.
void MakeEmptyFileIfMissing(const std::string& path, std::string_view shownName);

// Makes the file hold exactly bytes: through the temporary file, flushed and
// renamed over it, keeping the old file's permissions. Any failure removes the
// temporary file, leaves the old file as it was and ends the program with the
// run-time error (101 for a write that does not go through).
void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace wall_files
