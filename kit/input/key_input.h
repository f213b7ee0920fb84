#pragma once

// Key input: the one way the door and the kit wait for a key. Keys come from
// WaitKey (both sides, the watchdog running); on top of it the caller's
// escape sequences are swallowed and the sysop's function keys at the local
// keyboard are served (chats, hang-up, exit, time, capture, status rows,
// screen lines, macros), so the door sees no more of them than a key of
// value 0 or 13.

#include <cstdint>

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

// One key; never 7 or 27. 0 for a key consumed here (an escape sequence
// from the caller, a sysop key that acts and returns); 13 after a chat; an
// extended local key with no action of its own gives its scan code when that
// is 1 to 30, else 0. Sysop keys that only switch something (F10, Alt-A,
// Alt-I, Alt-M, Alt-C, F7, Alt-F, Alt-G, Alt-Q, Alt-1 to Alt-0) wait on for
// the next key. Sets SessionState.linesSincePause to 1 as it starts.
std::uint8_t DoorGetKey(output::Door& door);

// The line chat's key: the key from either side unchanged, except an
// extended local key, which is served and gives 0, or 27 for F1 (the end of
// the chat). Never waits on after a sysop key.
std::uint8_t ChatGetKey(output::Door& door);

// Puts DoorGetKey and DoorReadLine behind the output layer's pause prompts.
// Start-up calls it.
void InstallKeyInput(output::Door& door);

}  // namespace kit::input
