#pragma once

// Descriptors a test talks through: a pipe, a socket pair standing in for a
// serial line, a pseudo-terminal. Each end is closed with its object, so a
// failed assertion leaks nothing into the next test.

#include <cstddef>
#include <string>
#include <string_view>

namespace door_test {

// One open descriptor, closed when the object goes.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    // Hands the descriptor to code that closes it itself.
    [[nodiscard]] int Release();
    void Close();

    // One write(2) of bytes; what it returned (-1 for an error).
    [[nodiscard]] std::ptrdiff_t Write(std::string_view bytes) const;
    // One read(2) of a byte into byte; what it returned (0 at the end).
    [[nodiscard]] std::ptrdiff_t Read(char& byte) const;
    // Everything up to the end (or the first error).
    [[nodiscard]] std::string ReadAll() const;
    // Whether a read would not block now: input, the end or an error.
    [[nodiscard]] bool Readable() const;

  private:
    int fd_ = -1;
};

// The two ends of a pipe.
struct Pipe {
    Pipe();
    [[nodiscard]] bool ok() const { return readEnd.valid() && writeEnd.valid(); }

    Descriptor readEnd;
    Descriptor writeEnd;
};

// A connected pair of stream sockets: a line the code under test is given
// (line), and its far side the test plays the caller on (caller).
struct SocketPair {
    SocketPair();
    [[nodiscard]] bool ok() const { return line.valid() && caller.valid(); }

    Descriptor line;
    Descriptor caller;
};

// A pseudo-terminal: a real terminal device to name where the code wants a serial port.
class PseudoTerminal {
  public:
    PseudoTerminal();
    [[nodiscard]] bool ok() const { return controller_.valid() && device_.valid(); }
    // The device's path under /dev.
    [[nodiscard]] std::string DeviceName() const;

  private:
    Descriptor controller_;
    Descriptor device_;
};

}  // namespace door_test
