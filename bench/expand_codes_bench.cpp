// Throughput of code expansion, the path every printed text takes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "kit/output/code_actions.h"
#include "kit/output/door.h"
#include "kit/output/expand_codes.h"
#include "kit/session/session.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace {

void NoPause(Door&) {}
void NoCursorMove(Door&, std::int16_t, std::int16_t) {}
void NoHangup(Door&) {}
void NoDelay(Door&, std::chrono::milliseconds) {}

void SetUpCaller(Door& door, const char* emulation) {
    door.session.record = std::make_unique<DoorSession>();
    door.session.record->state = std::make_unique<SessionState>();
    door.session.drop.emulation = emulation;
    door.session.drop.userName = "JOHN DOE";
    door.session.drop.timeLeft = 1800;
    door.session.drop.calls = 1234;
    door.session.config.boardName = "The Wall Board";
    door.console.codeActions = CodeActions{NoPause, NoCursorMove, NoHangup, NoDelay};
}

void Run(benchmark::State& state, Door& door, const std::string& markup, bool acting) {
    const Text text(markup);
    for (auto _ : state) {
        ExpandedPieces pieces = ExpandCodes(door, text, acting);
        benchmark::DoNotOptimize(pieces);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

// A wall row and a greeting as the door prints them: colours, macros, fields.
const std::string kTypical =
    "@X0FWelcome @X1E@USERNAME:A20@@X07, call @CALLS:B6@ to @BOARDNAME@. "
    "@X0AYou have @TIMELEFT@ minutes left.@X07 Press a key@ENTER@";

void TypicalMarkupAnsiActing(benchmark::State& state) {
    Door door;
    SetUpCaller(door, "ANS");
    Run(state, door, kTypical, true);
}
BENCHMARK(TypicalMarkupAnsiActing);

void TypicalMarkupPlainQuiet(benchmark::State& state) {
    Door door;
    SetUpCaller(door, "ASC");
    Run(state, door, kTypical, false);
}
BENCHMARK(TypicalMarkupPlainQuiet);

void PlainTextNoCodes(benchmark::State& state) {
    Door door;
    SetUpCaller(door, "ANS");
    Run(state, door, std::string(255, 'w'), true);
}
BENCHMARK(PlainTextNoCodes);

// Every "@" is tried against the whole name table and matches nothing.
void UnknownCodesOnly(benchmark::State& state) {
    Door door;
    SetUpCaller(door, "ANS");
    std::string markup;
    while (markup.size() + 5 <= 255) {
        markup += "@ZZZ@";
    }
    Run(state, door, markup, true);
}
BENCHMARK(UnknownCodesOnly);

}  // namespace
