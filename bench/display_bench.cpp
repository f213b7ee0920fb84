// The cost of drawing the screen model on the sysop's terminal: a whole
// screen that changes everywhere, one changed cell, and the key decoder.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/screen/display_renderer.h"
#include "platform/screen/key_decoder.h"
#include "platform/screen/screen_frame.h"
#include "platform/screen/terminfo.h"

namespace {

platform::screen::ScreenFrame Frame(int seed) {
    platform::screen::ScreenFrame frame;
    frame.cells.resize(static_cast<std::size_t>(frame.rows * platform::screen::kScreenColumns));
    for (std::size_t i = 0; i < frame.cells.size(); ++i) {
        frame.cells[i].character =
            static_cast<std::uint8_t>((i + static_cast<std::size_t>(seed)) % 256);
        frame.cells[i].attribute =
            static_cast<std::uint8_t>((i / 7 + static_cast<std::size_t>(seed)) % 256);
    }
    return frame;
}

void FullChangingScreen(benchmark::State& state) {
    const platform::screen::RenderTarget target;
    const platform::screen::ScreenFrame frames[2] = {Frame(0), Frame(1)};
    std::string out;
    std::size_t bytes = 0;
    int which = 0;
    for (auto _ : state) {
        out.clear();
        platform::screen::AppendFrameUpdate(out, &frames[which], frames[1 - which], target);
        bytes += out.size();
        which = 1 - which;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes/frame"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(FullChangingScreen);

void FirstDraw(benchmark::State& state) {
    const platform::screen::RenderTarget target;
    const platform::screen::ScreenFrame frame = Frame(3);
    std::string out;
    for (auto _ : state) {
        out.clear();
        platform::screen::AppendFrameUpdate(out, nullptr, frame, target);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes/frame"] = static_cast<double>(out.size());
}
BENCHMARK(FirstDraw);

void OneChangedCell(benchmark::State& state) {
    const platform::screen::RenderTarget target;
    platform::screen::ScreenFrame frames[2] = {Frame(0), Frame(0)};
    frames[1].cells[1234] = platform::screen::Cell{'#', 0x1E};
    frames[1].cursorColumn = 35;
    std::string out;
    int which = 0;
    for (auto _ : state) {
        out.clear();
        platform::screen::AppendFrameUpdate(out, &frames[which], frames[1 - which], target);
        which = 1 - which;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes/frame"] = static_cast<double>(out.size());
}
BENCHMARK(OneChangedCell);

void DecodeFunctionKeys(benchmark::State& state) {
    const platform::screen::TerminalDescription xterm = platform::screen::XtermDescription();
    platform::screen::KeyDecoder decoder(xterm.keys);
    const std::string input = "\x1bOP\x1b[21;5~\x1b[5~abc\x1b[A";
    platform::screen::KeyDecoder::TimePoint now{};
    for (auto _ : state) {
        for (const char byte : input) {
            decoder.Feed(static_cast<std::uint8_t>(byte), now);
        }
        while (decoder.HasByte()) {
            benchmark::DoNotOptimize(decoder.TakeByte());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}
BENCHMARK(DecodeFunctionKeys);

}  // namespace
