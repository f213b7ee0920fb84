#pragma once

// What the benchmarks that drive the kit's print path in this process share:
// the caller's end of a real line (a pty pair, a socket pair, a telnet
// socket pair, or a telnet connection over loopback TCP), read and counted
// by a thread of its own, and a session on a modem node for one driver.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/loopback_pair.h"
#include "kit/output/door.h"
#include "kit/output/local_terminal.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "platform/screen/text_screen.h"
#include "platform/serial/virtual_fossil.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace kit_line {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kBigFileBytes = 1 << 20;

// A 1 MB display file, made once a run: lines of colour sequences, code page
// 437 shading and text, CR LF ended.
inline std::filesystem::path BigDisplayFile() {
    static const std::filesystem::path file = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / "door_bench_big.ans";
        std::ofstream out(path, std::ios::binary);
        std::size_t written = 0;
        for (int row = 0; written < kBigFileBytes; ++row) {
            std::string line = "\x1b[1;3" + std::to_string(row % 8) + ";4" +
                               std::to_string((row / 8) % 8) + "m\xB0\xB1\xB2\xDB ";
            line += "The wall remembers row " + std::to_string(row) + " of the big screen ";
            line.resize(76, '.');
            line += "\x1b[0m\r\n";
            out << line;
            written += line.size();
        }
        return path;
    }();
    return file;
}

enum class Far { kPty, kSocket, kTelnet, kLoopbackTelnet };

// The caller's end of one line, named as DESIRE_COM<port>: reads and counts
// until the program ends.
class FarSide {
  public:
    FarSide(int port, Far kind) {
        int door = -1;
        if (kind == Far::kPty) {
            char name[128];
            ::openpty(&fd_, &door, name, nullptr, nullptr);
            spec_ = name;
            doorEnd_ = door;  // kept open: the door opens the tty by its name
        } else {
            if (kind == Far::kLoopbackTelnet) {
                door_bench::LoopbackPair(door, fd_);
            } else {
                int fds[2];
                ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
                fd_ = fds[1];
                door = fds[0];
            }
            doorEnd_ = ::dup(door);
            spec_ =
                std::string(kind == Far::kSocket ? "" : "telnet:") + "fd:" + std::to_string(door);
        }
        ::setenv(("DESIRE_COM" + std::to_string(port)).c_str(), spec_.c_str(), 1);
        std::thread([this] { Drain(); }).detach();
    }
    [[nodiscard]] std::uint64_t Received() const { return received_.load(); }
    [[nodiscard]] Clock::time_point LastByteAt() const { return Clock::time_point(lastAt_.load()); }
    // Waits until nothing more arrives for a while.
    void Settle() const {
        std::uint64_t before = 0;
        do {
            before = Received();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (Received() != before);
    }
    // A descriptor on the door's side of the line, for another program to write to.
    [[nodiscard]] int DoorEnd() const { return doorEnd_; }

  private:
    void Drain() {
        auto buffer = std::make_unique<char[]>(1 << 16);
        for (;;) {
            const ssize_t got = ::read(fd_, buffer.get(), 1 << 16);
            if (got > 0) {
                received_ += static_cast<std::uint64_t>(got);
                lastAt_ = Clock::now().time_since_epoch();
            } else if (got == 0) {
                return;
            }
        }
    }
    int fd_ = -1;
    int doorEnd_ = -1;
    std::string spec_;
    std::atomic<std::uint64_t> received_{0};
    std::atomic<Clock::duration> lastAt_{Clock::duration::zero()};
};

// The FOSSIL driver stays loaded between doors, as a board's does: each
// door's line calls this one, so a port opens once per program.
inline platform::serial::VirtualFossil& ResidentFossil() {
    static platform::serial::VirtualFossil fossil;
    return fossil;
}

// A modem node at 38400 bits per second on the given driver (1 FOSSIL, 2
// UART) and port, an ANSI caller, page pause off.
inline void SetUpSession(Door& door, std::uint8_t driver, std::uint8_t port) {
    door.session.record = std::make_unique<DoorSession>();
    door.session.record->state = std::make_unique<SessionState>();
    door.session.record->state->localRows = 25;
    door.session.record->state->pageMode = 0;
    door.session.nodeNumber = 1;
    door.session.config.baudRate = 38400;
    door.session.config.portDriver = driver;
    door.session.config.portNumber = port;
    door.session.config.dataBits = 8;
    door.session.config.parity = 'N';
    door.session.config.stopBits = 1;
    door.session.config.screen25 = 1;
    door.session.config.boardName = "The Wall Board";
    door.session.drop.screenLines = 24;
    door.session.drop.emulation = "ANS";
    door.session.drop.userName = "JOHN DOE";
    door.session.drop.calls = 1234;
    door.line.UseFossilService(ResidentFossil());
    door.session.screen.SetMode(25);
    SetLocalTextWindow(door.session);
}

}  // namespace kit_line
