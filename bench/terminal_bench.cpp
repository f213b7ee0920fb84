// The cost of feeding the local terminal a screenful of mixed ANSI text:
// colour changes, cursor moves, line ends and plain characters.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

#include "kit/output/door.h"
#include "kit/output/local_terminal.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "platform/screen/text_screen.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace {

std::string MixedScreenful() {
    const std::string esc = "\x1B";
    std::string text = esc + "[2J" + esc + "[H";
    for (int line = 1; line <= 24; ++line) {
        text += esc + "[1;3" + std::to_string(line % 8) + "m" + "\xB0 ";
        text += esc + "[0;4" + std::to_string((line + 3) % 8) + "m";
        text += "Handle" + std::to_string(line) + "        " + esc + "[0m:";
        text += esc + "[1;32mA comment of the wall with some words in it, nearly to the end";
        text += esc + "[s" + esc + "[" + std::to_string(line) + ";79H!" + esc + "[u";
        text += esc + "[K\r\n";
    }
    return text;
}

void SetUpSession(Door& door) {
    door.session.record = std::make_unique<DoorSession>();
    door.session.record->state = std::make_unique<SessionState>();
    door.session.record->state->localRows = 25;
    door.session.record->state->statusPage = 1;
    door.session.config.screen25 = 1;
    door.session.drop.screenLines = 24;
    door.session.drop.statusLineOn = 1;
    door.session.screen.SetMode(25);
    SetLocalTextWindow(door.session);
}

void BM_TerminalPutScreenful(benchmark::State& state) {
    Door door;
    SetUpSession(door);
    const std::string text = MixedScreenful();
    for (auto _ : state) {
        for (const char c : text) {
            TerminalPut(door, c);
        }
        benchmark::DoNotOptimize(door.session.screen.Revision());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.counters["bytes_per_screen"] = static_cast<double>(text.size());
    state.counters["ns_per_byte"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(text.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TerminalPutScreenful);

void BM_TerminalPutPlainText(benchmark::State& state) {
    Door door;
    SetUpSession(door);
    const std::string line(79, 'x');
    for (auto _ : state) {
        for (const char c : line) {
            TerminalPut(door, c);
        }
        TerminalPut(door, '\r');
        TerminalPut(door, '\n');
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 81);
}
BENCHMARK(BM_TerminalPutPlainText);

// ESC [ 2 J alone: a mode switch and the status rows redrawn, whose memory
// figure reads /proc on every draw.
void BM_TerminalPutClearScreen(benchmark::State& state) {
    Door door;
    SetUpSession(door);
    for (auto _ : state) {
        for (const char c : std::string_view("\x1B[2J")) {
            TerminalPut(door, c);
        }
    }
}
BENCHMARK(BM_TerminalPutClearScreen);

}  // namespace
