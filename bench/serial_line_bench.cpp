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

#include "bench/kit_line.h"
#include "kit/comm/port.h"
#include "kit/comm/uart_driver.h"
#include "kit/output/door.h"
#include "kit/output/local_terminal.h"
#include "kit/output/print_routines.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "platform/screen/text_screen.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace {

using kit_line::Far;
using kit_line::FarSide;
using kit_line::SetUpSession;

const Text kLines[] = {
    Text("@X0FWelcome @X1E@USERNAME:A20@@X07, call @CALLS:B6@ to @BOARDNAME@."),
    Text("@X4E Sam Caller      @X1F Nothing beats a wall of one-line contributions    "),
    Text("@X0A\xB0\xB1\xB2\xDB Code page 437 bytes go out as they are \xDB\xB2\xB1\xB0"),
};

// Each driver and far side on a port of its own: a line opens once per program
// (the drivers keep it open between doors).
void PrintThrough(benchmark::State& state, std::uint8_t driver, std::uint8_t port, Far kind) {
    static FarSide* sides[9] = {};
    Door door;
    if (sides[port] == nullptr) {
        sides[port] = new FarSide(port, kind);  // lives as long as the program's line
        SetUpSession(door, driver, port);
        PortOpen(door.line);
    } else {
        SetUpSession(door, driver, port);
        if (driver == 2) {
            PortOpen(door.line);  // the UART driver serves one port at a time
        }
    }
    FarSide& far = *sides[port];
    far.Settle();
    const std::uint64_t before = far.Received();
    for (auto _ : state) {
        for (const Text& line : kLines) {
            DoorWriteLn(door, line);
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
