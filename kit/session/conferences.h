#pragma once

// Looking conferences up in the board's conference list, CONFCFG.<node> in
// systemDir, and a conference's file areas in its CONFDATA.<node>.

#include <cstdint>

#include "kit/session/session.h"
#include "kit/text/counted_string.h"

namespace kit::session {

// The conference's directory (the fourth word of its line); empty when the
// list is missing or the conference is not in it.
Text ConferenceDir(Session& session, std::uint8_t conference);

// The highest file-area number in the conference's CONFDATA.<node>. A missing
// file ends the program (run-time error 2).
std::uint8_t ConfLastDir(Session& session, std::uint8_t conference);

// The conference's name, "_" shown as blanks; empty when not in the list. A
// missing list ends the program (run-time error 2).
Text ConferenceName(Session& session, std::uint8_t conference);

}  // namespace kit::session
