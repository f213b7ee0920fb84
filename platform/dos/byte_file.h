#pragma once

// A file read byte by byte, exactly as stored: no line ends are turned into
// anything and Ctrl-Z is an ordinary byte, for readers that apply rules of
// their own to them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_file.h"
#include "platform/dos/run_time_error.h"

namespace platform::dos {

class ByteFileReader {
  public:
    // Nothing, and error set, when the file does not open (a directory, a
    // device or a pipe does not). The name is a DOS-style name, as for the text files.
    static std::optional<ByteFileReader> Open(std::string_view name, DosError& error);

    // The next byte, taken; nothing at the end of the file. A read error ends
    // the program with a run-time error naming the file.
    std::optional<std::uint8_t> Next() {
        const std::optional<std::uint8_t> byte = Peek();
        if (byte) {
            ++position_;
        }
        return byte;
    }
    // The next byte, left in place. Defined here: display files are read a
    // byte at a time, and only a refill needs the call.
    std::optional<std::uint8_t> Peek() {
        if (!atEnd_ && position_ >= buffer_.size()) {
            Fill();
        }
        if (atEnd_) {
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(buffer_[position_]);
    }

    // The bytes read ahead and not taken yet, at least one unless the file
    // has ended; they stay valid until the next call.
    std::string_view Ahead() {
        if (!atEnd_ && position_ >= buffer_.size()) {
            Fill();
        }
        return atEnd_ ? std::string_view() : std::string_view(buffer_).substr(position_);
    }
    // Takes n of the bytes Ahead shows (never more than it shows).
    void Skip(std::size_t n) { position_ += n; }

    [[nodiscard]] const std::string& name() const { return name_; }

  private:
    ByteFileReader(FileHandle file, std::string name)
        : file_(std::move(file)), name_(std::move(name)) {}
    void Fill();

    FileHandle file_;
    std::string name_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool atEnd_ = false;
};

// The bytes of the file under the Linux path, at most limit of them;
// nothing, and the system's reason in error, when it cannot be read.
std::optional<std::string> ReadFileUpTo(const std::string& path, std::size_t limit,
                                        std::string& error);

}  // namespace platform::dos
