#include "kit/output/code_actions.h"

#include "kit/comm/port.h"
#include "kit/output/page_pause.h"
#include "kit/output/print_routines.h"
#include "platform/process/clock.h"

namespace {

void ClockDelay(std::chrono::milliseconds duration) {
    platform::Delay(duration);
}

constexpr CodeActions kDefaultActions{PauseForKey, CursorTo, PortHangup, ClockDelay};

// Plain function pointers: an action that installs other actions while it
// runs (a nested print during a pause) cannot pull the running one away.
CodeActions current = kDefaultActions;

}  // namespace

void UseCodeActions(const CodeActions& actions) {
    current.pauseForKey = actions.pauseForKey ? actions.pauseForKey : kDefaultActions.pauseForKey;
    current.cursorTo = actions.cursorTo ? actions.cursorTo : kDefaultActions.cursorTo;
    current.portHangup = actions.portHangup ? actions.portHangup : kDefaultActions.portHangup;
    current.delay = actions.delay ? actions.delay : kDefaultActions.delay;
}

void ResetCodeActions() {
    current = kDefaultActions;
}

void PauseForKeyAction() {
    current.pauseForKey();
}

void CursorToAction(std::int16_t x, std::int16_t y) {
    current.cursorTo(x, y);
}

void PortHangupAction() {
    current.portHangup();
}

void DelayAction(std::chrono::milliseconds duration) {
    current.delay(duration);
}
