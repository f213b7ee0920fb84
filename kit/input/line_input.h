#pragma once

// Line input: one line typed by the caller or the sysop (both feed the same
// line), echoed, Backspace erasing, ended by Enter. Every key comes from
// DoorGetKey, so the sysop keys and the watchdog stay live; the session may
// end inside the wait, and then these do not return.

#include <cstdint>

#include "kit/text/counted_string.h"

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

// At most maxLength characters (none for 0 or less; never more than 255).
// Further characters are neither stored nor echoed; the echo goes through
// RawWrite, so typed codes are never expanded. Nothing is written for Enter.
Text DoorReadLine(output::Door& door, std::int16_t maxLength);

// As DoorReadLine, then a line end (RawWriteLn of the empty text).
Text DoorReadLineLn(output::Door& door, std::int16_t maxLength);

}  // namespace kit::input
