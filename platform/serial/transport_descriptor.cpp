// A transport on plain descriptors: a tty (real port, adapter or pty), a
// socket, or the door's own stdin and stdout.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "platform/process/end_signals.h"
#include "platform/process/line_waits.h"
#include "platform/process/program_exit.h"
#include "platform/process/terminal_modes.h"
#include "platform/serial/transport.h"

namespace platform::serial {
namespace {

// How long a write waits for a caller who reads nothing before its bytes go
// out into nothing, and how long a drain waits for the output queue.
constexpr auto kWriteBound = std::chrono::seconds(10);
constexpr auto kDrainBound = std::chrono::seconds(10);
constexpr int kPollStepMs = 100;

bool IsSocket(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

bool IsSocketOrPipe(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && (S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode));
}

// Whether the output queue the kernel reports is what is still to go out on
// the wire: a tty's or a network socket's. A local socket's queue is what
// the other program has not read yet, which is not ours to wait for.
bool QueueIsTheWire(int fd) {
    if (::isatty(fd) != 0) {
        return true;
    }
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    return IsSocket(fd) && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
           (address.ss_family == AF_INET || address.ss_family == AF_INET6);
}

speed_t SpeedConstant(std::uint32_t speed) {
    struct Entry {
        std::uint32_t bps;
        speed_t constant;
    };
    static constexpr Entry kSpeeds[] = {
        {50, B50},       {75, B75},         {110, B110},       {134, B134},      {150, B150},
        {200, B200},     {300, B300},       {600, B600},       {1200, B1200},    {1800, B1800},
        {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},  {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}};
    speed_t best = B0;
    for (const Entry& entry : kSpeeds) {
        if (entry.bps <= speed) {
            best = entry.constant;
        }
    }
    return best == B0 ? B50 : best;
}

// A descriptor the board handed over shares its open file description, and
// its flags, with the board: the door never sets O_NONBLOCK on it, or a door
// killed mid-session would leave the board's own reads failing. A pipe, FIFO
// or tty is opened again as a description of the door's own, which may be
// non-blocking (a socket cannot be, and is sent to with MSG_DONTWAIT). Where
// the only description blocks, only as much as poll() has shown room for is
// written at a time: PIPE_BUF on a pipe; on a tty, room shown means at least
// 256 bytes, and a chunk of half that fits even with output processing on.
constexpr std::size_t kTtyChunk = 128;

// A non-blocking write-only description of fd's pipe, FIFO or tty, or -1. A
// regular file is never opened again: the new description would not share
// its offset.
int OwnNonBlockingOutput(int fd) {
    struct stat handed {};
    if (::fstat(fd, &handed) != 0 ||
        !(S_ISFIFO(handed.st_mode) || (S_ISCHR(handed.st_mode) && ::isatty(fd) != 0))) {
        return -1;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const int own = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) {
        return -1;
    }
    struct stat opened {};
    if (::fstat(own, &opened) != 0 || opened.st_dev != handed.st_dev ||
        opened.st_ino != handed.st_ino || opened.st_rdev != handed.st_rdev) {
        ::close(own);
        return -1;
    }
    return own;
}

std::size_t BlockingChunk(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode) ? PIPE_BUF : kTtyChunk;
}

// The open file description is non-blocking: reads and writes return at once.
bool NeverBlocks(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

// One gathered call's worth of vectors; a telnet block needs one each side
// of every doubled IAC.
constexpr std::size_t kMostVectors = 64;

// What is still to be written of a run of pieces.
class PiecesLeft {
  public:
    explicit PiecesLeft(std::span<const std::span<const std::uint8_t>> pieces) : pieces_(pieces) {
        SkipWritten();
    }
    [[nodiscard]] bool Done() const { return pieces_.empty(); }
    // Fills vectors with the next bytes, at most limit of them; how many it filled.
    std::size_t Next(std::span<iovec, kMostVectors> vectors, std::size_t limit) const {
        std::size_t count = 0;
        std::size_t offset = offset_;
        for (const std::span<const std::uint8_t> piece : pieces_) {
            if (count == vectors.size() || limit == 0) {
                break;
            }
            const std::size_t size = std::min(piece.size() - offset, limit);
            if (size > 0) {
                // iovec's base is not const, though writev and sendmsg only read it.
                vectors[count++] = {const_cast<std::uint8_t*>(piece.data() + offset), size};
                limit -= size;
            }
            offset = 0;
        }
        return count;
    }
    // Takes n written bytes off the front.
    void Take(std::size_t n) {
        while (n > 0 && !pieces_.empty()) {
            const std::size_t here = std::min(n, pieces_.front().size() - offset_);
            offset_ += here;
            n -= here;
            SkipWritten();
        }
    }

  private:
    void SkipWritten() {
        while (!pieces_.empty() && offset_ == pieces_.front().size()) {
            pieces_ = pieces_.subspan(1);
            offset_ = 0;
        }
    }

    std::span<const std::span<const std::uint8_t>> pieces_;
    std::size_t offset_ = 0;  // into pieces_.front()
};

class DescriptorLine final : public Transport {
  public:
    DescriptorLine(int input, int output, bool owns, bool endSignalIsHangup,
                   OutputDescription description)
        : input_(input),
          handedOutput_(output),
          output_(output),
          owns_(owns),
          endSignalIsHangup_(endSignalIsHangup),
          socket_(IsSocket(input)),
          inputNeverBlocks_(socket_ || NeverBlocks(input)),
          outputIsSocket_(IsSocket(output)),
          outputNeverBlocks_(outputIsSocket_ || NeverBlocks(output)),
          blockingChunk_(BlockingChunk(output)),
          queueIsTheWire_(QueueIsTheWire(output)) {
        if (!outputNeverBlocks_ && description == OutputDescription::kOwnWhereItCan) {
            if (const int own = OwnNonBlockingOutput(output); own >= 0) {
                ownOutput_ = own;
                output_ = own;
                outputNeverBlocks_ = true;
            }
        }
        // A caller gone mid-write must not kill the door.
        process::IgnoreBrokenPipes();
        int lines = 0;
        modemLines_ = ::ioctl(input_, TIOCMGET, &lines) == 0;
        if (modemLines_) {
            process::WatchModemLines();  // a carrier drop wakes no poll()
        }
        if (::isatty(input_) != 0) {
            MakeRaw();
        }
    }

    ~DescriptorLine() override {
        if (saved_) {
            saved_->GiveBack(TCSANOW);
        }
        if (ownOutput_ >= 0) {
            ::close(ownOutput_);
        }
        if (owns_) {
            ::close(input_);
            if (handedOutput_ != input_) {
                ::close(handedOutput_);
            }
        }
    }
    DescriptorLine(const DescriptorLine&) = delete;
    DescriptorLine& operator=(const DescriptorLine&) = delete;

    std::size_t Read(std::span<std::uint8_t> buffer) override {
        if (gone_ || buffer.empty()) {
            return 0;
        }
        // One call looks and takes: a socket or a description of the door's
        // own that never blocks is read at once, any other after one poll().
        // Nothing there and nobody gone answers the carrier asked for next too.
        if (!inputNeverBlocks_) {
            pollfd poller{input_, static_cast<short>(POLLIN | POLLRDHUP), 0};
            if (::poll(&poller, 1, 0) == 0) {
                SeenThere();
                return 0;
            }
            if ((poller.revents & POLLIN) == 0) {
                if ((poller.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                    gone_ = true;
                }
                return 0;
            }
        }
        const ssize_t got = socket_ ? ::recv(input_, buffer.data(), buffer.size(), MSG_DONTWAIT)
                                    : ::read(input_, buffer.data(), buffer.size());
        // Bytes or nothing yet: either way the caller was there just now.
        if (got > 0) {
            SeenThere();
            return static_cast<std::size_t>(got);
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            SeenThere();
            return 0;
        }
        // Readable yet nothing read: the other side hung up. A socket or pipe
        // reads 0; a pty whose other side is closed fails with EIO.
        if (got == 0 || errno != EINTR) {
            gone_ = true;
        }
        return 0;
    }

    void Write(std::span<const std::uint8_t> bytes) override {
        const std::span<const std::uint8_t> pieces[] = {bytes};
        WritePieces(pieces);
    }

    // The pieces go out gathered, as many at once as one call takes: a
    // caller's block and its telnet doubling leave together, uncopied.
    void WritePieces(std::span<const std::span<const std::uint8_t>> pieces) override {
        const auto until = std::chrono::steady_clock::now() + kWriteBound;
        bool shownRoom = false;
        PiecesLeft left(pieces);
        while (!left.Done() && !gone_) {
            // A descriptor that blocks is written only once poll() shows room.
            if (!outputNeverBlocks_) {
                if (!WaitForRoom(until)) {
                    return;
                }
                shownRoom = true;
            }
            std::array<iovec, kMostVectors> vectors{};
            const std::size_t count =
                left.Next(vectors, outputNeverBlocks_ ? SIZE_MAX : blockingChunk_);
            ssize_t put = 0;
            if (outputIsSocket_) {
                msghdr message{};
                message.msg_iov = vectors.data();
                message.msg_iovlen = count;
                put = ::sendmsg(output_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            } else {
                put = ::writev(output_, vectors.data(), static_cast<int>(count));
            }
            if (put >= 0) {
                stalled_ = false;
                shownRoom = false;
                left.Take(static_cast<std::size_t>(put));
                continue;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                gone_ = true;
                return;
            }
            if (shownRoom) {
                // Shown writable, yet no room: a moment before the next try.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!WaitForRoom(until)) {
                return;
            }
            shownRoom = true;
        }
    }

    int Descriptor() const override { return input_; }

    // A real serial port (one with modem lines) holds little; a pty written
    // without blocking takes a socket's blocks.
    [[nodiscard]] std::size_t BlockSize() const override {
        if (modemLines_) {
            return kTtyBlock;
        }
        return IsSocketOrPipe(output_) || outputNeverBlocks_ ? kStreamBlock : kTtyBlock;
    }

    ModemStatus Modem() override {
        if (modemLines_) {
            int lines = 0;
            if (::ioctl(input_, TIOCMGET, &lines) == 0) {
                return ModemStatus{(lines & TIOCM_CTS) != 0, (lines & TIOCM_DSR) != 0,
                                   (lines & TIOCM_RNG) != 0, (lines & TIOCM_CD) != 0};
            }
        }
        return ModemStatus{true, true, false, StillThere()};
    }

    // Dropping DTR hangs up. A line without modem lines (a socket, stdio,
    // a pty) has no modem to drop the call, so the door lets go of the caller
    // itself: a socket is shut down, any other line is written to no more
    // and shows no carrier, and a hang-up sends no escape to a modem that
    // is not there.
    void SetDtr(bool on) override {
        if (!on && socket_) {
            ::shutdown(input_, SHUT_RDWR);
            gone_ = true;
            return;
        }
        if (!on && !modemLines_) {
            gone_ = true;
            return;
        }
        SetModemLine(TIOCM_DTR, on);
    }

    void SetRts(bool on) override { SetModemLine(TIOCM_RTS, on); }

    void SetFormat(const LineFormat& format) override {
        if (format.speed != 0) {
            characterTime_ = CharacterTime(format).count();
        }
        termios modes{};
        if (::isatty(input_) == 0 || ::tcgetattr(input_, &modes) != 0) {
            return;
        }
        modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
        switch (format.dataBits) {
            case 5:
                modes.c_cflag |= CS5;
                break;
            case 6:
                modes.c_cflag |= CS6;
                break;
            case 7:
                modes.c_cflag |= CS7;
                break;
            default:
                modes.c_cflag |= CS8;
                break;
        }
        if (format.parity == 'E') {
            modes.c_cflag |= PARENB;
        } else if (format.parity == 'O') {
            modes.c_cflag |= PARENB | PARODD;
        }
        if (format.stopBits == 2) {
            modes.c_cflag |= CSTOPB;
        }
        if (format.speed != 0) {
            ::cfsetispeed(&modes, SpeedConstant(format.speed));
            ::cfsetospeed(&modes, SpeedConstant(format.speed));
        }
        ::tcsetattr(input_, TCSADRAIN, &modes);
    }

    void Drain() override {
        const auto until = std::chrono::steady_clock::now() + kDrainBound;
        while (queueIsTheWire_ && !gone_ && std::chrono::steady_clock::now() < until) {
            int queued = 0;
            if (::ioctl(output_, TIOCOUTQ, &queued) != 0 || queued <= 0) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

  private:
    void MakeRaw() {
        // The modes found at open, given back when the line is let go or the
        // program ends, whichever comes first.
        auto saved = std::make_shared<process::SavedTerminalModes>();
        if (!saved->Save(input_)) {
            return;
        }
        termios raw = saved->Modes();
        ::cfmakeraw(&raw);
        raw.c_cflag |= CLOCAL | CREAD;  // reads never wait for the carrier line
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(input_, TCSANOW, &raw);
        saved_ = saved;
        process::AtProgramEnd([saved] { saved->GiveBack(TCSANOW); });
    }

    // Waits until the output shows room, the other side goes, or until (no
    // wait at all once a caller let a write wait out its bound, until the
    // line takes bytes again: output is dropped meanwhile). False when
    // nothing may be written now.
    bool WaitForRoom(std::chrono::steady_clock::time_point until) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            const int step =
                stalled_ ? 0
                         : static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, kPollStepMs));
            pollfd poller{output_, POLLOUT, 0};
            const int ready = ::poll(&poller, 1, step);
            if (ready > 0 && (poller.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                gone_ = true;
                return false;
            }
            if (ready > 0 && (poller.revents & POLLOUT) != 0) {
                return true;
            }
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (stalled_ || std::chrono::steady_clock::now() >= until) {
                stalled_ = true;
                return false;
            }
        }
    }

    void SetModemLine(int line, bool on) {
        if (modemLines_) {
            ::ioctl(input_, on ? TIOCMBIS : TIOCMBIC, &line);
        }
    }

    // Without modem lines: the other side has not hung up or closed.
    bool StillThere() {
        if (gone_) {
            return false;
        }
        if (endSignalIsHangup_ && process::PendingEndSignal() == SIGHUP) {
            return false;
        }
        if (Now() < thereUntil_.load(std::memory_order_relaxed)) {
            return true;  // a look just before found the caller there
        }
        pollfd poller{input_, static_cast<short>(POLLIN | POLLRDHUP), 0};
        if (::poll(&poller, 1, 0) > 0 &&
            (poller.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0) {
            return false;
        }
        SeenThere();
        return true;
    }

    // A look at the line found the caller there. That answers the carrier for
    // one character time at the line's speed, so a key and its echo ask the
    // line once; a hang-up within that time shows at the next look.
    void SeenThere() {
        thereUntil_.store(Now() + characterTime_.load(std::memory_order_relaxed),
                          std::memory_order_relaxed);
    }

    static std::int64_t Now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    int input_;
    int handedOutput_;
    int output_;  // what is written to: the handed output or ownOutput_
    int ownOutput_ = -1;
    bool owns_;
    bool endSignalIsHangup_;
    bool socket_;
    bool inputNeverBlocks_;
    bool outputIsSocket_;
    bool outputNeverBlocks_;
    std::size_t blockingChunk_;
    bool queueIsTheWire_;
    bool modemLines_ = false;
    std::atomic<bool> gone_{false};
    // Until when (steady clock, ns) the last look answers the carrier.
    std::atomic<std::int64_t> thereUntil_{0};
    // How long a byte takes at the line's speed, in ns; 0 until the format
    // names one, and then every carrier look goes to the line.
    std::atomic<std::int64_t> characterTime_{0};
    std::atomic<bool> stalled_{false};
    std::shared_ptr<process::SavedTerminalModes> saved_;
};

}  // namespace

bool DescriptorIsOpen(int fd) {
    return fd >= 0 && ::fcntl(fd, F_GETFD) >= 0;
}

bool DescriptorIsSocket(int fd) {
    struct stat status {};
    return fd >= 0 && ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

std::unique_ptr<Transport> DescriptorTransport(int input, int output, bool ownsDescriptors,
                                               bool endSignalIsHangup,
                                               OutputDescription description) {
    return std::make_unique<DescriptorLine>(input, output, ownsDescriptors, endSignalIsHangup,
                                            description);
}

}  // namespace platform::serial
