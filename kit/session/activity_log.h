#pragma once

// The board's activity log for the node, LOG<node>.TXT in the configuration's
// log directory: one line per event of the session, appended.

#include <string>

#include "kit/session/session.h"
#include "kit/text/counted_string.h"

namespace kit::session {

// logDir\LOG<node>.TXT, the node being the drop record's nodeNumber.
std::string ActivityLogFileName(Session& session);

// Appends "HH:MM:SS  text", or for an empty text a separator of 29 hyphens,
// "MM-DD-YY HH:MM:SS" and 29 hyphens. A local session writes nothing; a log
// that cannot be opened is skipped.
void WriteLogLine(Session& session, const Text& text);

}  // namespace kit::session
