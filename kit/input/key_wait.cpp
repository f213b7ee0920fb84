#include "kit/input/key_wait.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "kit/comm/port.h"
#include "kit/input/door_end.h"
#include "kit/input/watchdog.h"
#include "kit/output/door.h"
#include "kit/session/session.h"
#include "platform/process/clock.h"
#include "platform/process/end_signals.h"
#include "platform/process/line_waits.h"
#include "platform/screen/local_console.h"

namespace kit::input {

namespace {

constexpr int kMinuteChangesAllowed = 5;
constexpr int kSecondsPerMinute = 60;
constexpr int kMillisecondsPerSecond = 1000;
// The port offers nothing to wait on: it is asked again this soon.
constexpr std::chrono::milliseconds kPortPollInterval{10};

void SetKeySource(output::Door& door, std::uint8_t source) {
    if (door.session.record && door.session.record->state) {
        door.session.record->state->lastKeySource = source;
    }
}

// The key the port or the sysop's keyboard has ready, taken.
std::optional<std::uint8_t> TakeReadyKey(output::Door& door) {
    if (PortCharReady(door.line) && PortCarrier(door.line)) {
        const std::uint8_t key = PortReadChar(door.line);
        SetKeySource(door, session::kKeyFromPort);
        return key;
    }
    if (DoorPoll(door)) {
        const std::uint8_t key = door.localConsole.ReadKey();
        SetKeySource(door, session::kKeyFromKeyboard);
        return key;
    }
    return std::nullopt;
}

}  // namespace

std::chrono::milliseconds UntilTheNextClockMinute(session::Session& session) {
    const platform::process::LocalTime now = session.clock->Now();
    const int second = std::clamp(now.second, 0, kSecondsPerMinute - 1);
    const int millisecond = std::clamp(now.millisecond, 0, kMillisecondsPerSecond - 1);
    return std::chrono::milliseconds((kSecondsPerMinute - second) * kMillisecondsPerSecond -
                                     millisecond);
}

void WaitForInputOrTimeout(output::Door& door) {
    platform::process::WakeSources wakes;
    if (const platform::process::WakeSource endSignal = platform::process::EndSignalWakes();
        endSignal.Exists()) {
        wakes.push_back(endSignal);
    }
    std::chrono::milliseconds timeout = UntilTheNextClockMinute(door.session);
    if (const std::vector<platform::process::WakeSource> port = PortWakes(door.line);
        !port.empty()) {
        for (const platform::process::WakeSource& source : port) {
            wakes.push_back(source);
        }
    } else if (PortInUse(door.line)) {
        timeout = std::min(timeout, kPortPollInterval);
    }
    // A key the carrier's look took in after the key's own look: no sleep.
    if (PortInputHeld(door.line)) {
        timeout = std::chrono::milliseconds(0);
    }
    door.localConsole.WaitForInput(timeout, wakes.View());
}

std::uint8_t WaitKey(output::Door& door) {
    std::int32_t count = 0;
    int lastSeen = 0;  // a minute value, not the current minute
    while (true) {
        // What answered the last key (its echo) leaves before the checks,
        // not after them.
        platform::process::SendHeldOutput();
        const int minute = door.session.clock->Now().minute;
        if (minute != lastSeen) {
            ++count;
            lastSeen = minute;
            if (count > kMinuteChangesAllowed) {
                DoorErrorExit(door, 0, Text("User timeout"), true);
            }
        }
        CheckTimeLeft(door);
        if (const std::optional<std::uint8_t> key = TakeReadyKey(door)) {
            return *key;
        }
        DoorCheckEndSignal(door);
        RunIdlePass(door);
        // A key that ended the wait is taken at once: the checks ran just
        // before the wait and run again as the next one begins, so the key
        // (and its echo) waits for none of them.
        if (const std::optional<std::uint8_t> key = TakeReadyKey(door)) {
            return *key;
        }
    }
}

void RunIdlePass(output::Door& door) {
    // A copy: the wait may put another in place while it runs.
    const output::IdleWait wait = door.console.idleWait;
    if (wait) {
        wait();
    } else {
        WaitForInputOrTimeout(door);
    }
}

}  // namespace kit::input
