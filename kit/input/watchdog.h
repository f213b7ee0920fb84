#pragma once

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

// The session watchdog: the checks that run inside every key wait (and the
// chats' loops). It ends the door through DoorErrorExit, code 0 with the
// hang-up command, on a lost carrier ("Lost carrier"), at the end of the
// caller's time ("Usertime expired", after the NOTIME text file) and when
// an event forces the caller off ("Forced logoff", after the LOGOFF display
// file); it runs the board's events when their minute comes, blanks the
// local screen when the sysop's keyboard is idle and sounds the incoming-call
// alarm during a local session. There is no timer: nothing of this runs while
// the door prints.

// One pass of checks: the carrier, the event schedule (once a clock minute),
// the screen blanker and the incoming-call alarm. True when a local key is
// waiting (it is not read); a waiting key counts as the sysop's activity and
// ends the blanking.
bool DoorPoll(output::Door& door);

// Recomputes DropRecord.timeLeft from timeLeftAtStart and the time since
// logonTime (in whole minutes), redrawing the status rows when the minutes
// they show change. Below 1 second the session ends; below 180 seconds a
// warning (an empty line, string 200, a blank) is shown once a run.
void CheckTimeLeft(output::Door& door);

// Runs SessionState.nextEvent, whose minute has come, and records it as
// lastEvent: the border turns red, the modem is taken off hook or the line
// hung up as its switches say, then a forced logoff is noted, or the beeps
// sounded, or the display file shown, or the border put back.
void RunEventAction(output::Door& door);

}  // namespace kit::input
