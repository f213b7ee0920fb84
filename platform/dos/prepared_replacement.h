#pragma once

// The replacement of one file as a signal handler can make it: the same
// steps as TryReplaceFile (a temporary file made new beside it, written,
// flushed, renamed over it; a link at the name replaced itself, a pipe,
// device or directory left alone), with the names prepared beforehand, so
// that the handler only makes system calls a signal handler may make.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace platform::dos {

class PreparedReplacement {
  public:
    static constexpr std::size_t kPathCapacity = 4096;

    // Takes path (a Linux path) in; false, and nothing prepared, when it is
    // empty or too long. Not while Replace may run: the names are made anew.
    bool Prepare(std::string_view path);
    [[nodiscard]] bool Prepared() const { return pathLength_ != 0; }
    // Makes the prepared file hold exactly bytes; false when it could not
    // (the old file is then as it was). Async-signal-safe.
    bool Replace(std::span<const std::uint8_t> bytes);

  private:
    // The temporary name for attempt: the path, "." and the process and attempt in hex.
    void NameTemporary(unsigned attempt);
    // The rename reaches the disk with the directory.
    void FlushDirectory();

    [[nodiscard]] const char* Path() const { return names_.get(); }
    [[nodiscard]] char* Temporary() { return names_.get() + pathLength_ + 1; }

    std::size_t pathLength_ = 0;
    // The path and its end, then room for a temporary name made from it (the
    // path, ".", two hex numbers and "-"), sized as the path is prepared.
    std::unique_ptr<char[]> names_;
};

}  // namespace platform::dos
