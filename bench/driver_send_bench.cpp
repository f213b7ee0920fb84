// What each serial driver itself costs to send: display-sized lines through
// PortSendLine to a socket pair whose far side only reads, so little but the
// driver (and the virtual hardware under it) is measured. The UART's figure
// over the FOSSIL's is the steady part of BigDisplayFile's uart_speed_over_fossil,
// whose display lines reach the port as SendMegabyte's do: one call a line.
// DisplayPieces sends each line as output printed in several calls goes: its
// text with a colour sequence in front, the closing colour sequence, then the
// line end, three calls of the port a line, so what each call costs shows as well.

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

void DisplayPieces(benchmark::State& state, std::uint8_t driver, std::uint8_t port) {
    Door& door = SocketDoor(driver, port);
    const std::string text =
        "\x1b[1;34;45m\xB0\xB1\xB2\xDB The wall remembers row 1234 of the big " +
        std::string(26, '.');
    const std::string reset = "\x1b[0m";
    const std::size_t lineBytes = text.size() + reset.size() + 2;
    const auto lines = static_cast<int>((1U << 20) / lineBytes);
    for (auto _ : state) {
        for (int i = 0; i < lines; ++i) {
            kit::comm::PortSendBytes(door.line, text);
            kit::comm::PortSendBytes(door.line, reset);
            kit::comm::PortSendLine(door.line, Text());
        }
        platform::process::SendHeldOutput();
    }
    state.SetBytesProcessed(state.iterations() * lines * static_cast<std::int64_t>(lineBytes));
}

BENCHMARK_CAPTURE(SendMegabyte, Fossil, 1, 7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SendMegabyte, Uart, 2, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DisplayPieces, Fossil, 1, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DisplayPieces, Uart, 2, 6)->Unit(benchmark::kMillisecond);

}  // namespace
