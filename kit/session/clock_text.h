#pragma once

// The current time and date as the status rows, macros and log show them,
// read from the platform clock.

#include "kit/text/counted_string.h"

namespace kit::session {

// HH:MM:SS, MM-DD-YY and HH:MM of the clock's present reading.
Text TimeText();
Text DateText();
Text ClockText();

}  // namespace kit::session
