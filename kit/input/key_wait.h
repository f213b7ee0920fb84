#pragma once

// The key wait: the one loop in which the door waits for a key from either
// side, and in which the watchdog runs. Each pass checks the inactivity
// limit and the caller's time, takes a key from the port when one is there
// (and the carrier with it), else runs DoorPoll and takes a local key when
// one is waiting; a pass that finds no key sleeps until keyboard input, port
// input, an end signal or the next moment something the loop checks or shows
// can change, so an idle door uses next to no CPU.

#include <chrono>
#include <cstdint>
#include <functional>

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::session {
struct Session;
}  // namespace kit::session

namespace kit::input {

// One key as a byte, from the port or the local keyboard (an extended local
// key is 0; its scan code is the keyboard's next byte). Records the side in
// SessionState.lastKeySource (kKeyFromKeyboard or kKeyFromPort). Ends the session with
// "User timeout" when the clock's minute has changed six times in the wait
// (four to five minutes without a key). May end it through the watchdog.
std::uint8_t WaitKey(output::Door& door);

// The default idle wait, used while the console's idleWait is empty: the
// console's wait for a local key, the caller's input, an end signal or the
// next clock minute (a port without a wake source is looked at again after a
// few milliseconds; one whose driver already holds input is not slept on).
void WaitForInputOrTimeout(output::Door& door);

// How long until the clock's minute changes. Everything the key wait checks
// or shows changes only then: the inactivity count, the caller's time left
// and its warning, the events, the blanker (all counted in whole minutes)
// and the status row's minutes.
[[nodiscard]] std::chrono::milliseconds UntilTheNextClockMinute(session::Session& session);

// One idle pass: the console's idleWait when set, else the default. The chats
// run it too, so everything that waits for a key waits the same way.
void RunIdlePass(output::Door& door);

}  // namespace kit::input
