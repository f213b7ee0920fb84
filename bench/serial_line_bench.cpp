// Bytes per second the print path (DoorWriteLn: code expansion, the local
// terminal, the port) pushes through each serial driver to a real far side:
// a pty pair, a plain socket and a telnet socket. A thread on the far side
// reads everything; the figure counts the bytes that arrived there.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "kit/comm/port.h"
#include "kit/comm/uart_driver.h"
#include "kit/output/local_terminal.h"
#include "kit/output/print_routines.h"
#include "kit/session/local_window.h"
#include "kit/session/session_data.h"
#include "platform/text_screen.h"

namespace {

enum class Far { kPty, kSocket, kTelnet };

// The caller's end of one line: reads and counts until the program ends.
class FarSide {
  public:
    FarSide(int port, Far kind) {
        int door = -1;
        if (kind == Far::kPty) {
            char name[128];
            ::openpty(&fd_, &door, name, nullptr, nullptr);
            spec_ = name;
        } else {
            int fds[2];
            ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
            fd_ = fds[1];
            door = fds[0];
            spec_ =
                std::string(kind == Far::kTelnet ? "telnet:" : "") + "fd:" + std::to_string(door);
        }
        ::setenv(("DESIRE_COM" + std::to_string(port)).c_str(), spec_.c_str(), 1);
        std::thread([this] { Drain(); }).detach();
    }
    [[nodiscard]] std::uint64_t Received() const { return received_.load(); }
    // Waits until nothing more arrives for a while.
    void Settle() const {
        std::uint64_t before = 0;
        do {
            before = Received();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (Received() != before);
    }

  private:
    void Drain() {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got > 0) {
                received_ += static_cast<std::uint64_t>(got);
            } else if (got == 0) {
                return;
            }
        }
    }
    int fd_ = -1;
    std::string spec_;
    std::atomic<std::uint64_t> received_{0};
};

const Text kLines[] = {
    Text("@X0FWelcome @X1E@USERNAME:A20@@X07, call @CALLS:B6@ to @BOARDNAME@."),
    Text("@X4E Sam Caller      @X1F Nothing beats a wall of one-line contributions    "),
    Text("@X0A\xB0\xB1\xB2\xDB Code page 437 bytes go out as they are \xDB\xB2\xB1\xB0"),
};

void SetUpSession(std::uint8_t driver, std::uint8_t port) {
    ResetSessionData();
    Session = std::make_unique<DoorSession>();
    Session->state = std::make_unique<SessionState>();
    Session->state->localRows = 25;
    Session->state->pageMode = 0;
    NodeNumber = 1;
    boardConfig.baudRate = 38400;
    boardConfig.portDriver = driver;
    boardConfig.portNumber = port;
    boardConfig.dataBits = 8;
    boardConfig.parity = 'N';
    boardConfig.stopBits = 1;
    boardConfig.screen25 = 1;
    boardConfig.boardName = "The Wall Board";
    dropRecord.screenLines = 24;
    dropRecord.emulation = "ANS";
    dropRecord.userName = "JOHN DOE";
    dropRecord.calls = 1234;
    platform::LocalScreen().SetMode(25);
    ResetTerminalState();
    SetLocalTextWindow();
}

// Each driver and far side on a port of its own: a line opens once per program.
void PrintThrough(benchmark::State& state, std::uint8_t driver, std::uint8_t port, Far kind) {
    static FarSide* sides[9] = {};
    if (sides[port] == nullptr) {
        sides[port] = new FarSide(port, kind);  // lives as long as the program's line
        SetUpSession(driver, port);
        PortOpen();
    } else {
        SetUpSession(driver, port);
        if (driver == 2) {
            PortOpen();  // the UART driver serves one port at a time
        }
    }
    FarSide& far = *sides[port];
    far.Settle();
    const std::uint64_t before = far.Received();
    for (auto _ : state) {
        for (const Text& line : kLines) {
            DoorWriteLn(line);
        }
    }
    far.Settle();
    state.SetBytesProcessed(static_cast<std::int64_t>(far.Received() - before));
    state.counters["lines"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(std::size(kLines)),
        benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(PrintThrough, FossilToPty, 1, 1, Far::kPty)->UseRealTime();
BENCHMARK_CAPTURE(PrintThrough, FossilToSocket, 1, 2, Far::kSocket)->UseRealTime();
BENCHMARK_CAPTURE(PrintThrough, FossilToTelnet, 1, 5, Far::kTelnet)->UseRealTime();
BENCHMARK_CAPTURE(PrintThrough, UartToPty, 2, 3, Far::kPty)->UseRealTime();
BENCHMARK_CAPTURE(PrintThrough, UartToSocket, 2, 4, Far::kSocket)->UseRealTime();
BENCHMARK_CAPTURE(PrintThrough, UartToTelnet, 2, 6, Far::kTelnet)->UseRealTime();

}  // namespace
