#include "kit/input/watched_wait.h"

#include <algorithm>
#include <cstdint>

#include "kit/input/door_end.h"
#include "kit/input/watchdog.h"
#include "kit/output/door.h"
#include "kit/session/session.h"
#include "platform/process/clock.h"

namespace kit::input {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 24LL * 60 * 60 * 1000;

std::int64_t MillisecondOfDay(platform::process::Clock& clock) {
    const platform::process::LocalTime now = clock.Now();
    return ((std::int64_t{now.hour} * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
}

// The time from since to now on the clock, across midnight too; a clock set
// back counts as no time.
std::chrono::milliseconds Since(std::int64_t since, std::int64_t now) {
    const std::int64_t passed = (now - since + kMillisecondsPerDay) % kMillisecondsPerDay;
    return std::chrono::milliseconds(passed < kMillisecondsPerDay / 2 ? passed : 0);
}

}  // namespace

bool DoorWaitWatched(output::Door& door, const std::function<bool()>& attempt,
                     std::chrono::milliseconds patience) {
    platform::process::Clock& clock = *door.session.clock;
    std::int64_t last = MillisecondOfDay(clock);
    std::chrono::milliseconds waited{0};
    std::chrono::milliseconds slept{0};
    while (!attempt()) {
        if (door.session.record && door.session.record->state) {
            CheckTimeLeft(door);
            DoorPoll(door);  // a waiting local key stays for the next prompt
            DoorCheckEndSignal(door);
        }
        const std::int64_t now = MillisecondOfDay(clock);
        // At least the time slept: a clock that stands still cannot hold the door for ever.
        waited += std::max(Since(last, now), slept);
        last = now;
        if (waited >= patience) {
            return false;
        }
        slept = std::min(kWatchedWaitRetry, patience - waited);
        clock.Delay(slept);
    }
    return true;
}

}  // namespace kit::input
