#pragma once

// What the control codes do when code expansion acts on them. The routines
// behind them (the press-a-key pause, cursor placement, the port's hang-up)
// live with the print routines and the port; code expansion reaches them
// through this small table so that a test or a fuzzer can put harmless
// recorders in their place.

#include <chrono>
#include <cstdint>

struct CodeActions {
    // "@PAUSE@" and the control character 0x01: show the pause prompt, wait for a key.
    void (*pauseForKey)() = nullptr;
    // "@GOTOXY:x,y@": move the caller's cursor to column x, row y.
    void (*cursorTo)(std::int16_t x, std::int16_t y) = nullptr;
    // "@HANGUP@" on a node with a modem: drop the line.
    void (*portHangup)() = nullptr;
    // "@DELAY@": wait.
    void (*delay)(std::chrono::milliseconds duration) = nullptr;
};

// Puts actions in place; an empty member keeps its default. The defaults are
// the real routines: PauseForKey, CursorTo, PortHangup and a wait through the
// platform clock. Tests and the fuzzer put recorders in their place.
void UseCodeActions(const CodeActions& actions);
// Back to the defaults.
void ResetCodeActions();

// The actions as code expansion calls them.
void PauseForKeyAction();
void CursorToAction(std::int16_t x, std::int16_t y);
void PortHangupAction();
void DelayAction(std::chrono::milliseconds duration);
