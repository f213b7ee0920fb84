#pragma once

// Files of a message base that other programs (a tosser, other nodes) share:
// read and written at byte offsets, flushed on request, and locked by byte
// range the way those programs lock them (a POSIX record lock, which a
// tosser on the same machine sees). Nothing here ends the program: every
// failure is returned, since a damaged or busy base must never stop the door.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"

namespace platform::dos {

class BaseFile {
  public:
    enum class Access { read, readWrite, createReadWrite };

    // Nothing when the file cannot be opened (or is no regular file).
    static std::optional<BaseFile> Open(const std::string& path, Access access);

    // The file's length now; nothing when it cannot be had.
    [[nodiscard]] std::optional<std::uint64_t> Size() const;
    // Reads up to bytes.size() bytes at offset; the count read (short at the end).
    [[nodiscard]] std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
    // True when all of bytes were written at offset.
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // True when what was written is on the disk.
    bool Sync();

    // A write lock on bytes [offset, offset + length), tried again until
    // patience has passed; false when another holder kept it all that time.
    bool LockRange(std::uint64_t offset, std::uint64_t length, std::chrono::milliseconds patience);
    void UnlockRange(std::uint64_t offset, std::uint64_t length);

  private:
    explicit BaseFile(FileHandle file) : file_(std::move(file)) {}
    FileHandle file_;
};

// Makes path hold bytes only when no file of that name exists yet (never
// overwriting one another writer made a moment before); flushed. False when
// the name is taken or the write failed (no half file is left).
bool CreateNewFile(const std::string& path, std::span<const std::uint8_t> bytes);

// The names of the entries of a directory; nothing when it cannot be read.
std::optional<std::vector<std::string>> DirectoryNames(const std::string& path);

}  // namespace platform::dos
