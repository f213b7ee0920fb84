// Throughput of code expansion, the path every printed text takes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "kit/output/code_actions.h"
#include "kit/output/expand_codes.h"
#include "kit/session/session_data.h"

namespace {

void NoPause() {}
void NoCursorMove(std::int16_t, std::int16_t) {}
void NoHangup() {}
void NoDelay(std::chrono::milliseconds) {}

void SetUpCaller(const char* emulation) {
    ResetSessionData();
    Session = std::make_unique<DoorSession>();
    Session->state = std::make_unique<SessionState>();
    dropRecord.emulation = emulation;
    dropRecord.userName = "JOHN DOE";
    dropRecord.timeLeft = 1800;
    dropRecord.calls = 1234;
    boardConfig.boardName = "The Wall Board";
    UseCodeActions(CodeActions{NoPause, NoCursorMove, NoHangup, NoDelay});
}

void Run(benchmark::State& state, const std::string& markup, bool acting) {
    const Text text(markup);
    for (auto _ : state) {
        ExpandedPieces pieces = ExpandCodes(text, acting);
        benchmark::DoNotOptimize(pieces);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    ResetCodeActions();
    ResetSessionData();
}

// A wall row and a greeting as the door prints them: colours, macros, fields.
const std::string kTypical =
    "@X0FWelcome @X1E@USERNAME:A20@@X07, call @CALLS:B6@ to @BOARDNAME@. "
    "@X0AYou have @TIMELEFT@ minutes left.@X07 Press a key@ENTER@";

void TypicalMarkupAnsiActing(benchmark::State& state) {
    SetUpCaller("ANS");
    Run(state, kTypical, true);
}
BENCHMARK(TypicalMarkupAnsiActing);

void TypicalMarkupPlainQuiet(benchmark::State& state) {
    SetUpCaller("ASC");
    Run(state, kTypical, false);
}
BENCHMARK(TypicalMarkupPlainQuiet);

void PlainTextNoCodes(benchmark::State& state) {
    SetUpCaller("ANS");
    Run(state, std::string(255, 'w'), true);
}
BENCHMARK(PlainTextNoCodes);

// Every "@" is tried against the whole name table and matches nothing.
void UnknownCodesOnly(benchmark::State& state) {
    SetUpCaller("ANS");
    std::string markup;
    while (markup.size() + 5 <= 255) {
        markup += "@ZZZ@";
    }
    Run(state, markup, true);
}
BENCHMARK(UnknownCodesOnly);

}  // namespace
