#pragma once

// The sysop's side of the session: the local terminal the caller's output is
// mirrored on, the screen save slot, the local devices' state and the seams
// through which the upper layers (the key input, the idle wait) reach the
// output routines.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "kit/output/code_actions.h"
#include "kit/output/key_source.h"
#include "kit/output/local_terminal.h"
#include "kit/output/screen_save.h"
#include "platform/process/end_signals.h"

namespace kit::output {

// What a key wait's pass that found no key does, when not the console's own
// wait (tests put theirs in to move a fake clock and bring keys).
using IdleWait = std::function<void()>;

// The keyboard's lock states and the tone, as the watchdog signals with them.
struct LocalDevices {
    static constexpr std::int64_t kNoBellYet = -1;
    std::uint8_t keyboardFlags = 0;
    bool toneOn = false;
    std::int64_t lastBellMs = kNoBellYet;
    std::uint64_t toneStarts = 0;
};

struct Console {
    // A sequence split between two prints is completed by the next.
    TerminalState terminal;
    // Used in turn by the local file view and the switch of screen lines; the
    // error exit frees a block still held.
    ScreenSaveSlot screenSave;
    // True while the key prompt's own text is printed, so a pause code in it
    // cannot start the pause again.
    bool showingKeyPrompt = false;
    // Empty members: the defaults (see key_source.h and code_actions.h).
    KeySource keySource;
    CodeActions codeActions;
    // Empty: the console's own wait.
    IdleWait idleWait;
    LocalDevices devices;
    // The error exit has begun; a second one from its own clean-up only exits.
    bool ending = false;
    // Somebody can see the local screen. A node with no console draws none
    // of the output on it (the status rows and the window still stand),
    // since nobody would see it and it costs a fifth of a display's time.
    bool localScreenWatched = true;
    // What the end-signal handler writes as the node's file when it ends the
    // door itself; it must live as long as the handler may run.
    std::unique_ptr<platform::process::LastWord> lastWord;
};

}  // namespace kit::output
