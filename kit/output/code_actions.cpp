#include "kit/output/code_actions.h"

#include "kit/comm/port.h"
#include "kit/output/door.h"
#include "kit/output/page_pause.h"
#include "kit/output/port_line_run.h"
#include "kit/output/print_routines.h"
#include "platform/process/clock.h"

namespace kit::output {

// The actions are read afresh at every call and are plain function pointers:
// an action that installs other actions while it runs (a nested print during
// a pause) cannot pull the running one away. Each runs outside a display
// line's gathered output, which goes to the port before it.

void PauseForKeyAction(Door& door) {
    const OutsidePortLineRun outside(door);
    if (const auto action = door.console.codeActions.pauseForKey) {
        action(door);
    } else {
        PauseForKey(door);
    }
}

void CursorToAction(Door& door, std::int16_t x, std::int16_t y) {
    const OutsidePortLineRun outside(door);
    if (const auto action = door.console.codeActions.cursorTo) {
        action(door, x, y);
    } else {
        CursorTo(door, x, y);
    }
}

void PortHangupAction(Door& door) {
    const OutsidePortLineRun outside(door);
    if (const auto action = door.console.codeActions.portHangup) {
        action(door);
    } else {
        PortHangup(door.line);
    }
}

void DelayAction(Door& door, std::chrono::milliseconds duration) {
    const OutsidePortLineRun outside(door);
    if (const auto action = door.console.codeActions.delay) {
        action(door, duration);
    } else {
        door.session.clock->Delay(duration);
    }
}

}  // namespace kit::output
