#pragma once

// The current time and date as the status rows, macros and log show them,
// read from the session's clock.

#include "kit/text/counted_string.h"

namespace kit::session {

struct Session;

// HH:MM:SS, MM-DD-YY and HH:MM of the clock's present reading.
Text TimeText(Session& session);
Text DateText(Session& session);
Text ClockText(Session& session);

}  // namespace kit::session
