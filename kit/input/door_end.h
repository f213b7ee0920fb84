#pragma once

// The two ends of a door session. The door ends normally with DoorShutdown
// and then an exit code of its own; every other end (the watchdog, the
// sysop's keys, a door that gives up) goes through DoorErrorExit, which
// leaves the node record behind, hangs up when it should, closes the port,
// tells the sysop why and ends the program with the code the board reads.
// After either, no kit operation may be called.

#include <cstdint>
#include <string>

#include "kit/text/counted_string.h"

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

// Closes the capture file, releases the session and closes the port. Writes
// no node record, no log line, nothing on the console; does not hang up.
void DoorShutdown(output::Door& door);

// Ends the session with code as the exit code (27 ends with 27 but is
// otherwise handled as 0). reason, when not empty, is shown as "■ " + reason.
// sendHangupCommand: send the configuration's hang-up command before
// dropping the line.
[[noreturn]] void DoorErrorExit(output::Door& door, std::uint8_t code, const Text& reason,
                                bool sendHangupCommand);

// The line DoorErrorExit shows for a working code other than 0.
std::string ErrorCodeMessage(std::uint8_t code);

// Gives the sysop's terminal back as it was found (modes, screen, signal
// dispositions), so that breaks after the door are the system's again.
void RestoreBreakHandlers(output::Door& door);

// Ends the session through DoorErrorExit when an end signal came: SIGHUP (the
// caller's line is gone) as "Lost carrier", SIGTERM, SIGINT and SIGQUIT (the
// board or the system ends the door) as "Forced logoff", all hanging up. A
// SIGHUP of the door's terminal while the caller is on another line is no
// end: the sysop's console is gone and the session goes on without it.
// The door's waits call it; returns when no signal came.
void DoorCheckEndSignal(output::Door& door);

// Ends the program when an end signal came before the session was there
// (before start-up knew the node): nothing to leave behind, nothing on the
// console, exit code 0 as the session's own end by that signal. Returns when none came.
void DoorEndIfSignalledEarly();

// Hands the platform the node record to leave behind should an end signal
// have to end the program inside its handler. Start-up calls it once the
// records are read.
void DoorPrepareLastWord(output::Door& door);

}  // namespace kit::input
