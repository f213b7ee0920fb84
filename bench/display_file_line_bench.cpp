// A 1 MB ANSI display file shown to a caller (ShowDisplayFile: code
// expansion, the local terminal, the port) through each driver to a pty and
// to a telnet connection over loopback TCP, beside cat writing the same file
// to the same line in the same run. The figure is MB/s from the start of the
// show to the last byte at the caller's end.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/kit_line.h"
#include "kit/comm/port.h"
#include "kit/output/display_files.h"
#include "kit/output/door.h"
#include "platform/process/line_waits.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace {

namespace fs = std::filesystem;
using kit_line::Clock;
using kit_line::Far;
using kit_line::FarSide;

double MegabytesPerSecond(std::uint64_t bytes, Clock::time_point start, Clock::time_point end) {
    return static_cast<double>(bytes) / 1e6 / std::chrono::duration<double>(end - start).count();
}

// Each driver and far side on a port of its own: a line opens once per program
// (the drivers keep it open between doors).
FarSide& LineFor(Door& door, std::uint8_t driver, std::uint8_t port, Far kind) {
    static FarSide* sides[9] = {};
    kit_line::SetUpSession(door, driver, port);
    if (sides[port] == nullptr) {
        sides[port] = new FarSide(port, kind);  // lives as long as the program's line
        PortOpen(door.line);
    } else if (driver == 2) {
        PortOpen(door.line);  // the UART driver serves one port at a time
    }
    return *sides[port];
}

void ShowBigFile(benchmark::State& state, std::uint8_t driver, std::uint8_t port, Far kind) {
    const Text name(kit_line::BigDisplayFile().string());
    Door door;
    FarSide& far = LineFor(door, driver, port, kind);
    far.Settle();
    double doorSpeed = 0;
    double catSpeed = 0;
    for (auto _ : state) {
        door.session.record->state->pageMode = 0;
        std::uint64_t before = far.Received();
        auto start = Clock::now();
        if (!ShowDisplayFile(door, name)) {
            state.SkipWithError("the display file did not open");
            return;
        }
        platform::process::SendHeldOutput();
        far.Settle();
        doorSpeed = MegabytesPerSecond(far.Received() - before, start, far.LastByteAt());

        // cat through the same line, the door's end of it as its stdout.
        before = far.Received();
        start = Clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(far.DoorEnd(), 1);
            ::execlp("cat", "cat", kit_line::BigDisplayFile().c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        far.Settle();
        catSpeed = MegabytesPerSecond(far.Received() - before, start, far.LastByteAt());
        state.SetIterationTime(std::chrono::duration<double>(far.LastByteAt() - start).count());
    }
    state.counters["door_MB_per_s"] = doorSpeed;
    state.counters["cat_MB_per_s"] = catSpeed;
}

BENCHMARK_CAPTURE(ShowBigFile, FossilToPty, 1, 1, Far::kPty)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(ShowBigFile, FossilToLoopbackTelnet, 1, 2, Far::kLoopbackTelnet)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(ShowBigFile, UartToPty, 2, 3, Far::kPty)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(ShowBigFile, UartToLoopbackTelnet, 2, 4, Far::kLoopbackTelnet)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
