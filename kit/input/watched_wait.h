#pragma once

// A wait for something outside the door (another node holding a shared
// file's lock) that is watched as a prompt is: while it lasts, a lost
// carrier, the end of the caller's time, a board event and an end signal
// end the session as they would at any key wait. The kit does not know what
// it waits for; it only asks again and again.

#include <chrono>
#include <functional>

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

// How soon a wait asks again; also how late it can notice what it watches.
inline constexpr std::chrono::milliseconds kWatchedWaitRetry{50};

// Asks attempt at once and then every kWatchedWaitRetry until it answers
// true (the result is then true) or patience has gone by on the session's
// clock (false). Between the asks the watchdog's checks run when a session is
// open; any of them may end the door from here.
bool DoorWaitWatched(output::Door& door, const std::function<bool()>& attempt,
                     std::chrono::milliseconds patience);

}  // namespace kit::input
