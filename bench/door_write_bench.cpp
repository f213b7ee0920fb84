// Throughput of DoorWriteLn, the whole path of a printed line: code
// expansion, the local terminal and the port (one that throws the bytes
// away). Once with the headless screen model only, once with the screen
// also drawn for a terminal: a real tty cannot be had in a benchmark, so the
// frame is rendered to bytes after every screenful, as the console would
// draw it at the next key wait. And the 1 MB display file of the line
// benchmarks shown to the same port: the kit's part of that figure alone,
// steady however loaded the machine's lines are.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bench/kit_line.h"
#include "kit/comm/port.h"
#include "kit/output/display_files.h"
#include "kit/output/door.h"
#include "kit/output/local_terminal.h"
#include "kit/output/print_routines.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "platform/screen/display_renderer.h"
#include "platform/screen/text_screen.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace {

class DiscardingPort final : public ComPort {
  public:
    void Open() override {}
    void Close() override {}
    void SendText(const Text& text) override { bytes += text.size(); }
    void SendBytes(std::string_view run) override { bytes += run.size(); }
    void SendLine(const Text& text) override { bytes += text.size() + 2; }
    bool CharReady() override { return false; }
    std::uint8_t ReadChar() override { return 0; }
    bool Carrier() override { return true; }
    bool Ring() override { return false; }
    void Flush() override {}
    void Hangup() override {}

    std::uint64_t bytes = 0;
};

void SetUpSession(Door& door, DiscardingPort& port) {
    door.session.record = std::make_unique<DoorSession>();
    door.session.record->state = std::make_unique<SessionState>();
    door.session.record->state->localRows = 25;
    door.session.record->state->pageMode = 0;  // no page-full prompt in the way
    door.session.nodeNumber = 1;
    door.session.config.baudRate = 38400;
    door.session.config.portDriver = 2;
    door.session.config.screen25 = 1;
    door.session.config.boardName = "The Wall Board";
    door.session.drop.screenLines = 24;
    door.session.drop.emulation = "ANS";
    door.session.drop.userName = "JOHN DOE";
    door.session.drop.timeLeft = 1800;
    door.session.drop.calls = 1234;
    door.line.UseDriver(&port);
    door.session.screen.SetMode(25);
    SetLocalTextWindow(door.session);
}

// A wall row and a greeting as the door prints them: colours, macros, fields.
const Text kLines[] = {
    Text("@X0FWelcome @X1E@USERNAME:A20@@X07, call @CALLS:B6@ to @BOARDNAME@."),
    Text("@X0AYou have @TIMELEFT@ minutes left.@X07 Every text passes through here."),
    Text("@X4E Sam Caller      @X1F Nothing beats a wall of one-line contributions    "),
};
constexpr int kLinesPerScreen = 23;

std::int64_t TextBytes() {
    std::int64_t total = 0;
    for (const Text& line : kLines) {
        total += static_cast<std::int64_t>(line.size());
    }
    return total;
}

void DoorWriteLnHeadless(benchmark::State& state) {
    DiscardingPort port;
    Door door;
    SetUpSession(door, port);
    for (auto _ : state) {
        for (const Text& line : kLines) {
            DoorWriteLn(door, line);
        }
    }
    benchmark::DoNotOptimize(port.bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * TextBytes());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::size(kLines)));
}
BENCHMARK(DoorWriteLnHeadless);

void DisplayFileHeadless(benchmark::State& state) {
    DiscardingPort port;
    Door door;
    SetUpSession(door, port);
    const Text name(kit_line::BigDisplayFile().string());
    for (auto _ : state) {
        door.session.record->state->pageMode = 0;
        ShowDisplayFile(door, name);
    }
    benchmark::DoNotOptimize(port.bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kit_line::kBigFileBytes));
}
BENCHMARK(DisplayFileHeadless)->Unit(benchmark::kMillisecond);

void DoorWriteLnRendered(benchmark::State& state) {
    DiscardingPort port;
    Door door;
    SetUpSession(door, port);
    const platform::screen::RenderTarget target;
    std::optional<platform::screen::ScreenFrame> drawn;
    std::string out;
    std::uint64_t rendered = 0;
    int lines = 0;
    for (auto _ : state) {
        for (const Text& line : kLines) {
            DoorWriteLn(door, line);
            if (++lines == kLinesPerScreen) {
                lines = 0;
                const platform::screen::ScreenFrame next = door.session.screen.Frame();
                out.clear();
                platform::screen::AppendFrameUpdate(out, drawn ? &*drawn : nullptr, next, target);
                rendered += out.size();
                drawn = next;
            }
        }
    }
    benchmark::DoNotOptimize(rendered);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * TextBytes());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::size(kLines)));
    const double linesPrinted =
        static_cast<double>(state.iterations()) * static_cast<double>(std::size(kLines));
    state.counters["terminal bytes per line"] =
        benchmark::Counter(static_cast<double>(rendered) / linesPrinted);
}
BENCHMARK(DoorWriteLnRendered);

void DoorWriteShortText(benchmark::State& state) {
    DiscardingPort port;
    Door door;
    SetUpSession(door, port);
    const Text text("@X0Cx");
    for (auto _ : state) {
        DoorWrite(door, text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(DoorWriteShortText);

}  // namespace
