/*
 * Gives each POSIX descriptor one owner that moves but does not copy. The pair and terminal
 * constructors wrap their ends only when the system call succeeds, so after a failure the members
 * keep -1 and ok() is false.
 */
#include "tests/support/descriptors.h"

#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace door_test {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        // The old descriptor goes before the new one is taken; without the self-check a self-move
        // would close the one being kept.
        Close();
        fd_ = other.Release();
    }
    return *this;
}

int Descriptor::Release() {
    return std::exchange(fd_, -1);
}

void Descriptor::Close() {
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
}

std::ptrdiff_t Descriptor::Write(std::string_view bytes) const {
    return ::write(fd_, bytes.data(), bytes.size());
}

std::ptrdiff_t Descriptor::Read(char& byte) const {
    return ::read(fd_, &byte, 1);
}

std::string Descriptor::ReadAll() const {
    std::string all;
    char buffer[4096];
    // A pipe yields 0 only once all copies of its write end are closed, so a test closes its own
    // first or this blocks.
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
        all.append(buffer, static_cast<std::size_t>(n));
    }
    return all;
}

bool Descriptor::Readable() const {
    pollfd poller{fd_, POLLIN, 0};
    // The zero timeout makes poll return at once. Hang-up and error are reported although only
    // POLLIN is asked for.
    return ::poll(&poller, 1, 0) != 0;
}

Pipe::Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) {
        readEnd = Descriptor(fds[0]);
        writeEnd = Descriptor(fds[1]);
    }
}

SocketPair::SocketPair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
        line = Descriptor(fds[0]);
        caller = Descriptor(fds[1]);
    }
}

PseudoTerminal::PseudoTerminal() {
    int controller = -1;
    int device = -1;
    if (::openpty(&controller, &device, nullptr, nullptr, nullptr) == 0) {
        controller_ = Descriptor(controller);
        device_ = Descriptor(device);
    }
}

std::string PseudoTerminal::DeviceName() const {
    const char* name = ::ttyname(device_.get());
    return name != nullptr ? name : "";
}

}  // namespace door_test
