// Throughput of DoorWriteLn, the whole path of a printed line: code
// expansion, the local terminal and the port (one that throws the bytes
// away). Once with the headless screen model only, once with the screen
// also drawn for a terminal: a real tty cannot be had in a benchmark, so the
// frame is rendered to bytes after every screenful, as the console would
// draw it at the next key wait.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/comm/port.h"
#include "kit/output/local_terminal.h"
#include "kit/output/print_routines.h"
#include "kit/session/local_window.h"
#include "kit/session/session_data.h"
#include "platform/screen/display_renderer.h"
#include "platform/screen/text_screen.h"

namespace {

class DiscardingPort final : public ComPort {
  public:
    void Open() override {}
    void Close() override {}
    void SendText(const Text& text) override { bytes += text.size(); }
    void SendLine(const Text& text) override { bytes += text.size() + 2; }
    bool CharReady() override { return false; }
    std::uint8_t ReadChar() override { return 0; }
    bool Carrier() override { return true; }
    bool Ring() override { return false; }
    void Flush() override {}
    void Hangup() override {}

    std::uint64_t bytes = 0;
};

DiscardingPort port;

void SetUpSession() {
    ResetSessionData();
    Session = std::make_unique<DoorSession>();
    Session->state = std::make_unique<SessionState>();
    Session->state->localRows = 25;
    Session->state->pageMode = 0;  // no page-full prompt in the way
    NodeNumber = 1;
    boardConfig.baudRate = 38400;
    boardConfig.portDriver = 2;
    boardConfig.screen25 = 1;
    boardConfig.boardName = "The Wall Board";
    dropRecord.screenLines = 24;
    dropRecord.emulation = "ANS";
    dropRecord.userName = "JOHN DOE";
    dropRecord.timeLeft = 1800;
    dropRecord.calls = 1234;
    UseComPort(&port);
    platform::LocalScreen().SetMode(25);
    ResetTerminalState();
    SetLocalTextWindow();
}

void TearDownSession() {
    UseComPort(nullptr);
    ResetSessionData();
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
    SetUpSession();
    for (auto _ : state) {
        for (const Text& line : kLines) {
            DoorWriteLn(line);
        }
    }
    benchmark::DoNotOptimize(port.bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * TextBytes());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::size(kLines)));
    TearDownSession();
}
BENCHMARK(DoorWriteLnHeadless);

void DoorWriteLnRendered(benchmark::State& state) {
    SetUpSession();
    const platform::RenderTarget target;
    std::optional<platform::ScreenFrame> drawn;
    std::string out;
    std::uint64_t rendered = 0;
    int lines = 0;
    for (auto _ : state) {
        for (const Text& line : kLines) {
            DoorWriteLn(line);
            if (++lines == kLinesPerScreen) {
                lines = 0;
                const platform::ScreenFrame next = platform::LocalScreen().Frame();
                out.clear();
                platform::AppendFrameUpdate(out, drawn ? &*drawn : nullptr, next, target);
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
    TearDownSession();
}
BENCHMARK(DoorWriteLnRendered);

void DoorWriteShortText(benchmark::State& state) {
    SetUpSession();
    const Text text("@X0Cx");
    for (auto _ : state) {
        DoorWrite(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    TearDownSession();
}
BENCHMARK(DoorWriteShortText);

}  // namespace
