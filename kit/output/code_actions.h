#pragma once

// What the control codes do when code expansion acts on them. The routines
// behind them (the press-a-key pause, cursor placement, the port's hang-up)
// live with the print routines and the port; code expansion reaches them
// through this small table so that a test or a fuzzer can put harmless
// recorders in their place.

#include <chrono>
#include <cstdint>

namespace kit::output {

struct Door;

// The console holds one; an empty member is the real routine: PauseForKey,
// CursorTo, PortHangup and a wait through the platform clock. Tests and the
// fuzzer put recorders in their place.
struct CodeActions {
    // "@PAUSE@" and the control character 0x01: show the pause prompt, wait for a key.
    void (*pauseForKey)(Door& door) = nullptr;
    // "@GOTOXY:x,y@": move the caller's cursor to column x, row y.
    void (*cursorTo)(Door& door, std::int16_t x, std::int16_t y) = nullptr;
    // "@HANGUP@" on a node with a modem: drop the line.
    void (*portHangup)(Door& door) = nullptr;
    // "@DELAY@": wait.
    void (*delay)(Door& door, std::chrono::milliseconds duration) = nullptr;
};

// The actions as code expansion calls them, through door's console.
void PauseForKeyAction(Door& door);
void CursorToAction(Door& door, std::int16_t x, std::int16_t y);
void PortHangupAction(Door& door);
void DelayAction(Door& door, std::chrono::milliseconds duration);

}  // namespace kit::output
