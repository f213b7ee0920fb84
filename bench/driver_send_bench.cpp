// What each serial driver itself costs to send: display-sized lines through
// PortSendLine to a socket pair whose far side only reads, so little but the
// driver (and the virtual hardware under it) is measured. The UART's figure
// over the FOSSIL's is the steady part of BigDisplayFile's uart_speed_over_fossil.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/kit_line.h"
#include "kit/comm/port.h"
#include "platform/process/line_waits.h"

namespace {

constexpr int kLinesPerMegabyte = (1 << 20) / 88;

// A door on the given driver and port whose line is a socket pair.
Door& SocketDoor(std::uint8_t driver, std::uint8_t port) {
    static Door doors[9];
    static std::unique_ptr<kit_line::FarSide> sides[9];
    if (!sides[port]) {
        sides[port] = std::make_unique<kit_line::FarSide>(port, kit_line::Far::kSocket);
        kit_line::SetUpSession(doors[port], driver, port);
        kit::comm::PortOpen(doors[port].line);
    }
    return doors[port];
}

void SendMegabyte(benchmark::State& state, std::uint8_t driver, std::uint8_t port) {
    Door& door = SocketDoor(driver, port);
    const Text line(std::string(86, 'x'));
    for (auto _ : state) {
        for (int i = 0; i < kLinesPerMegabyte; ++i) {
            kit::comm::PortSendLine(door.line, line);
        }
        platform::process::SendHeldOutput();
    }
    state.SetBytesProcessed(state.iterations() * kLinesPerMegabyte * 88);
}

BENCHMARK_CAPTURE(SendMegabyte, Fossil, 1, 7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SendMegabyte, Uart, 2, 8)->Unit(benchmark::kMillisecond);

}  // namespace
