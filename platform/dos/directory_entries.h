#pragma once

// The names in one directory, read a few at a time into a small buffer of
// the reader's own. A name lookup that misses scans the directory on every
// start; opendir's stream would take 32 kB of heap for it, and the heap
// keeps those pages for the rest of the run.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_file.h"

namespace platform::dos {

class DirectoryEntries {
  public:
    // Opens the directory at path.
    explicit DirectoryEntries(const std::string& path);
    DirectoryEntries(const DirectoryEntries&) = delete;
    DirectoryEntries& operator=(const DirectoryEntries&) = delete;

    // False when the directory could not be opened: Next then answers nothing.
    [[nodiscard]] bool IsOpen() const { return directory_.IsOpen(); }
    // The next entry's name ("." and ".." among them), valid until the next
    // call; nothing once the entries are all read or the directory cannot be.
    std::optional<std::string_view> Next();

  private:
    // Reads the next entries into the buffer; false at the end or on an error.
    bool Refill();

    FileHandle directory_;
    // Room for the longest entry the system has (a 255-byte name) several
    // times over; a larger directory takes more reads, not more memory.
    alignas(8) std::array<char, 1024> buffer_;
    std::size_t filled_ = 0;
    std::size_t position_ = 0;
};

}  // namespace platform::dos
