#pragma once

// What the key-wait fixtures (the input tests and the chat tests) set up
// alike: a session state that neither warns nor runs an event during a test,
// and a door whose clock, line, key input and idle passes are the fixture's,
// on a 25-line local screen with the text window below the status rows.

#include <functional>

#include "kit/comm/port.h"
#include "kit/input/key_input.h"
#include "kit/output/door.h"
#include "kit/session/local_window.h"
#include "kit/session/session_record.h"
#include "platform/screen/local_console.h"
#include "platform/screen/text_screen.h"
#include "tests/support/fake_clock.h"

namespace input_test {

// Noon, page one of the status rows, no event due and no activity yet.
inline void StartQuietState(kit::session::SessionState& state) {
    state.localRows = 25;
    state.linesSincePause = 1;
    state.statusPage = 1;
    state.nextEvent.time = "00:00";
    state.nextEvent.flags = 1;
    state.lastEvent.time = "xx:xx";
    state.lastMinute = 65535;
    state.lastActivity = "12:00:00";
}

// The door's clock at noon, its line on port, the kit's key input behind the
// pause prompts and idlePass for every pass of a wait that finds no key.
inline void ConnectDoor(kit::output::Door& door, door_test::FakeClock& clock,
                        kit::comm::ComPort& port, std::function<void()> idlePass) {
    clock.SetTime(12, 0, 0);
    door.session.clock = &clock;
    door.line.UseDriver(&port);
    kit::input::InstallKeyInput(door);
    door.console.idleWait = std::move(idlePass);
    door.session.screen.SetMode(25);
    door.session.screen.SetScreenOn(true);
    kit::session::SetLocalTextWindow(door.session);
}

// Takes every key the headless console still holds from an earlier test.
inline void DrainKeyboard(kit::output::Door& door) {
    platform::screen::LocalConsole& console = door.localConsole;
    while (console.KeyWaiting()) {
        console.ReadKey();
    }
}

}  // namespace input_test
