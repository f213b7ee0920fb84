#pragma once

// The board's event schedule: the next event the kit keeps in view.
//
// The schedule is the text file nodeDir\EVENTS.<node>, one event a line: the
// time (HH:MM) as the first word, then keywords in any letter case; a line
// starting with ";" is a comment. Running an event is the watchdog's business;
// this file picks the next one and describes it.

#include <cstdint>
#include <string>

#include "kit/session/board_records.h"
#include "kit/session/session.h"
#include "kit/session/session_record.h"
#include "kit/text/counted_string.h"

namespace kit::session {

// The bits of EventRecord::flags.
namespace event_flags {
inline constexpr std::uint8_t kTypeMask = 0x0F;  // event type 0 to 9
inline constexpr std::uint8_t kOffline = 0x10;   // for a node without a caller
inline constexpr std::uint8_t kOnline = 0x20;    // concerns a caller who is online
inline constexpr std::uint8_t kOnHook = 0x40;    // hang the line up when it runs
inline constexpr std::uint8_t kOffHook = 0x80;   // send the off-hook command when it runs
}  // namespace event_flags

// nodeDir\EVENTS.<node>, the node being the drop record's nodeNumber.
std::string EventScheduleFileName(Session& session);

// Applies the words of one schedule line (the time first) to event, as the
// schedule's second pass does: every word from the second on sets the time,
// and each keyword among them sets the flags and, where it takes one, the
// argument (the line's third word). A line with no word after the time
// leaves event unchanged.
void ApplyEventLine(const Text& line, EventRecord& event);

// Reads the schedule and puts the event due next into SessionState.nextEvent:
// the nearest time ahead of the current minute (equal times go to the later
// line), never the current minute and never lastEvent's time. A first word
// that is no valid time is passed over. A missing schedule, or no line to
// choose, leaves nextEvent as it was.
void FindNextEvent(Session& session);

// nextEvent described for the status row: the time and its type's text
// (with the argument where the type has one) in 36 columns, then the hook
// column ("Offhook", "Onhook " or "  -    "), a blank and who it concerns
// (" Yes  ", " No   " or " Both "): 50 characters. Empty without a session.
Text NextEventText(Session& session);

}  // namespace kit::session
